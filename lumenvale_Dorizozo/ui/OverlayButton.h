// The plain buttons of the dark floating panels (the assistant's and the pitch-deck panels): an
// optional icon, a text and a faint hint, drawn in one colour on an optional capsule or rounded background.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

class OverlayButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString icon;           // an Icons name; empty for none
        int iconSize = 12;
        QString text;
        int textSize = 13;
        QString hint;           // drawn after the text at 70 % opacity
        bool iconAfterText = false;
        QColor foreground = Qt::white;
        QColor background = Qt::transparent;
        QColor border = Qt::transparent;
        int radius = -1;        // -1 draws a capsule
        QMargins padding{14, 8, 14, 8};
        int spacing = 6;
        QColor iconColor;       // invalid: the foreground colour
    };

    explicit OverlayButton(const Look &look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    void setLook(const Look &look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    QFont hintFont() const;

    Look m_look;
};
