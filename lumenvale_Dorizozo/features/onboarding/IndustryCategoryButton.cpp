#include "features/onboarding/IndustryCategoryButton.h"

#include "features/onboarding/IndustryPicker.h"
#include "features/onboarding/IndustryPickerPopover.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "models/Palette.h"
#include "ui/CompatiblePopover.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

IndustryCategoryButton::IndustryCategoryButton(const QString &title, OnboardingViewModel *model, QWidget *parent)
    : QPushButton(parent)
    , m_model(model)
    , m_picker(new IndustryPicker(model, this))
    , m_summary(TextStyle::label(QString(), 14, QFont::Normal, Palette::steelGray(), this))
{
    setObjectName(QStringLiteral("industryField"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
    setError(false);
    m_summary->setObjectName(QStringLiteral("industrySummary"));
    m_summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.down"), {12, 12}, Palette::steelGray(), devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_summary, 1);
    layout->addWidget(chevron);

    m_popover = new CompatiblePopover(this, CompatiblePopover::ArrowEdge::Top, [this, title] { return new IndustryPickerPopover(title, m_picker); });
    connect(this, &QPushButton::clicked, m_popover, [this] { m_popover->setShown(true); });
    connect(m_picker, &IndustryPicker::closeRequested, m_popover, [this] { m_popover->setShown(false); });
    // Closed by Escape, a click outside or its close button alike: what was not applied goes.
    connect(m_popover, &CompatiblePopover::shownChanged, m_picker, [this](bool shown) {
        if (!shown)
            m_picker->end();
    });
    connect(model, &OnboardingViewModel::changed, this, &IndustryCategoryButton::refresh);
    refresh();
}

void IndustryCategoryButton::setError(bool isError)
{
    setStyleSheet(QStringLiteral("QPushButton#industryField { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(Palette::lightGray().name(), isError ? Palette::systemRed().name() : Palette::silverGray().name()));
}

void IndustryCategoryButton::refresh()
{
    const QString text = m_picker->selectedIndustriesText();
    m_summary->setText(m_summary->fontMetrics().elidedText(text, Qt::ElideRight, qMax(100, width() - 60)));
    m_summary->setToolTip(text);
    TextStyle::apply(m_summary, 14, QFont::Normal, m_model->profile().industry.isEmpty() ? Palette::steelGray() : Palette::inkBlack());
}

void IndustryCategoryButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    refresh();
}
