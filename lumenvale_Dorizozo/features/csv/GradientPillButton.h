// The CSV screen's accent buttons ("Stop", "Select CSV File"): a leading symbol and white text on
// the accent gradient, with the corner radius and padding each place asks for.
#pragma once

#include <QPushButton>

class GradientPillButton : public QPushButton
{
    Q_OBJECT
public:
    GradientPillButton(const QString &title, QString symbol, int cornerRadius, int horizontalPadding, int height, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int symbolGap = 8;
    int symbolSize() const { return font().pixelSize(); }

    QString m_symbol;
    int m_cornerRadius;
    int m_horizontalPadding;
};
