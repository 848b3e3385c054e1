// The controls every outreach card header has: the round collapse arrow (accent circle with a
// chevron, brighter while hovered) and the trash button (red while hovered, not animated).
#pragma once

#include <QAbstractButton>

class CollapseArrowButton : public QAbstractButton
{
    Q_OBJECT
public:
    // diameter: 24 for block cards, 28 for step cards; helpTexts: collapsed, then expanded.
    CollapseArrowButton(int diameter, int chevronSize, QStringList helpTexts, QWidget *parent = nullptr);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_diameter;
    int m_chevronSize;
    QStringList m_helpTexts;
    bool m_collapsed = true;
    bool m_hovered = false;
};

class HoverDeleteButton : public QAbstractButton
{
    Q_OBJECT
public:
    HoverDeleteButton(int symbolSize, QWidget *parent = nullptr);
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_symbolSize;
    bool m_hovered = false;
};
