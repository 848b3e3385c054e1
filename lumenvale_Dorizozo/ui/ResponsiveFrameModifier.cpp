#include "ui/ResponsiveFrameModifier.h"

#include "services/infra/ScreenSizeManager.h"

#include <QLayout>
#include <QWidget>

#include <cmath>

ResponsiveFrameModifier *ResponsiveFrameModifier::apply(QWidget *widget, std::optional<double> width,
                                                        std::optional<double> height, Qt::Alignment alignment)
{
    return new ResponsiveFrameModifier(widget, width, height, alignment);
}

ResponsiveFrameModifier::ResponsiveFrameModifier(QWidget *widget, std::optional<double> width,
                                                 std::optional<double> height, Qt::Alignment alignment)
    : QObject(widget)
    , m_widget(widget)
    , m_width(width)
    , m_height(height)
    , m_alignment(alignment)
{
    ScreenSizeManager &manager = ScreenSizeManager::shared();
    connect(&manager, &ScreenSizeManager::horizontalScaleFactorChanged, this, &ResponsiveFrameModifier::refresh);
    connect(&manager, &ScreenSizeManager::verticalScaleFactorChanged, this, &ResponsiveFrameModifier::refresh);
    refresh();
}

QSize ResponsiveFrameModifier::frameSize() const
{
    const ScreenSizeManager &manager = ScreenSizeManager::shared();
    const int width = m_width ? int(std::lround(*m_width * manager.horizontalScaleFactor())) : -1;
    const int height = m_height ? int(std::lround(*m_height * manager.verticalScaleFactor())) : -1;
    return {width, height};
}

void ResponsiveFrameModifier::refresh()
{
    if (!m_widget)
        return;
    const QSize frame = frameSize();
    if (frame.width() >= 0)
        m_widget->setFixedWidth(frame.width());
    if (frame.height() >= 0)
        m_widget->setFixedHeight(frame.height());
    if (QLayout *layout = m_widget->layout())
        layout->setAlignment(m_alignment);
}
