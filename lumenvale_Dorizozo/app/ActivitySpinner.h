// The indeterminate progress indicator: a ring of fading spokes that turns while visible.
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class ActivitySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitySpinner(int diameter, QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_step = 0;
    QVariantAnimation *m_animation;
};
