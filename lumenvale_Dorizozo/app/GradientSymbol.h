// A symbol from the icon set painted with a diagonal two-colour gradient (sign-in emblem,
// feature rows, banner icons).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class GradientSymbol : public QWidget
{
    Q_OBJECT
public:
    GradientSymbol(const QString &symbolName, int pixelSize, QColor from, QColor to, QWidget *parent = nullptr);

    void setSymbol(const QString &symbolName, QColor from, QColor to);
    // The platform's yellow, the second colour of the accent gradients.
    static QColor systemYellow() { return QColor(0xFF, 0xCC, 0x00); }
    QString symbolName() const { return m_symbolName; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    int m_pixelSize;
    QColor m_from;
    QColor m_to;
};
