// One entry of the sidebar: its symbol and name across the column's width, tinted and
// backed by a light accent wash while it is the highlighted row.
#pragma once

#include <QAbstractButton>

class SidebarRow : public QAbstractButton
{
    Q_OBJECT
public:
    SidebarRow(const QString &name, const QString &systemImage, QWidget *parent = nullptr);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
    bool m_highlighted = false;
};
