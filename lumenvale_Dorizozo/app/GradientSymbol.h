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


protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    int m_pixelSize;
    QColor m_from;
    QColor m_to;
};
