// Gives a widget a fixed design size scaled by the screen's factors, and follows them when the
// screen changes. Attach one to a widget; it lives as the widget's child.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include <optional>

class QWidget;

class ResponsiveFrameModifier : public QObject
{
    Q_OBJECT
public:
    // An absent width or height leaves that dimension to the widget's content.
    static ResponsiveFrameModifier *apply(QWidget *widget, std::optional<double> width, std::optional<double> height,
                                          Qt::Alignment alignment = Qt::AlignCenter);

    // The frame for the current factors; -1 for a dimension left to the content.
    QSize frameSize() const;

private:
    ResponsiveFrameModifier(QWidget *widget, std::optional<double> width, std::optional<double> height, Qt::Alignment alignment);
    void refresh();

    QPointer<QWidget> m_widget;
    std::optional<double> m_width;
    std::optional<double> m_height;
    Qt::Alignment m_alignment;
};
