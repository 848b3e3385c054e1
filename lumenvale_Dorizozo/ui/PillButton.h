// A flat button drawn as a filled rounded shape with an optional icon before its title; the
// popups' full-width buttons and the screens' small pills use it.
#pragma once

#include <QColor>
#include <QPushButton>

class PillButton : public QPushButton
{
    Q_OBJECT
public:
    struct Style
    {
        QColor fill;
        QColor text;
        int cornerRadius = 8;   // negative: fully rounded ends
        int fontPixelSize = 16;
        QFont::Weight weight = QFont::DemiBold;
        int height = 44;
    };

    static Style primary();     // white on the accent, 44 high
    static Style secondary();   // ink on pale grey
    static Style small();       // white on the accent, 12 px, fully rounded
    static Style retry();       // ink on the accent, 14 px, 40 high: "Retry" after a failed load, on every screen

    explicit PillButton(const QString &text, const Style &style = primary(), QWidget *parent = nullptr);
    void setIconName(const QString &systemImageName);
    void setStyle(const Style &style);
    const Style &pillStyle() const { return m_style; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QString m_iconName;
};
