// An on/off switch: a rounded track, tinted when on, with a white knob that slides across.
#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr, QColor tint = QColor(0xE4, 0x86, 0x5E));
    QSize sizeHint() const override { return {38, 22}; }
    void setTint(const QColor &tint);
    // 0 (off) to 1 (on); follows the checked state with a short slide.
    double knobPosition() const { return m_knobPosition; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
    double m_knobPosition = 0.0;
    QVariantAnimation *m_slide;
};
