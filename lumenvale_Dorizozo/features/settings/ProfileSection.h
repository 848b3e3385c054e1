// A titled section of the settings pages: the title (16 pt semibold) with an optional help
// symbol that opens the help text in a popover, 4 pt of space, then the content. An empty
// title and no help text leave only the content.
#pragma once

#include <QString>
#include <QWidget>

class ProfileSection : public QWidget
{
    Q_OBJECT
public:
    ProfileSection(const QString &title, QWidget *content, const QString &helpText = {}, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
};
