// The column selector's two button looks, the accent-gradient primary and the outlined
// secondary, and the push button that draws them and shrinks a little while pressed.
#pragma once

#include <QPushButton>

class QPainter;
class QVariantAnimation;

struct PrimaryButtonStyle
{
    bool isEnabled = true;
    void paint(QPainter &painter, const QRectF &shape, const QString &title) const;
};

struct SecondaryButtonStyle
{
    void paint(QPainter &painter, const QRectF &shape, const QString &title) const;
};

class ColumnSelectorButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Look { primary, secondary };

    ColumnSelectorButton(const QString &title, Look look, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    double pressScale() const { return m_pressScale; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animatePressScale(double target);

    Look m_look;
    double m_pressScale = 1.0;
    QVariantAnimation *m_pressAnimation;
};
