// Stands in the detail area, or in a sheet, for a screen whose own widget is not part of the
// application yet: a plain white panel with the screen's title.
#pragma once

#include <QString>
#include <QWidget>

class PendingScreenPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PendingScreenPanel(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};
