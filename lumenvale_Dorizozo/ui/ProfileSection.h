// A titled section of the settings pages: the title (16 pt semibold) with an optional help
// symbol that opens the help text in a popover on a click or after resting on it for a second,
// 4 pt of space, then the content. An empty title and no help text leave only the content.
#pragma once

#include <QString>
#include <QWidget>

class QTimer;

class ProfileSection : public QWidget
{
    Q_OBJECT
public:
    ProfileSection(const QString &title, QWidget *content, const QString &helpText = {}, QWidget *parent = nullptr);
    static constexpr int hoverDelayMs = 1000;

    QWidget *content() const { return m_content; }
    QTimer *hoverTimer() const { return m_hoverTimer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_content;
    QWidget *m_help = nullptr;
    QTimer *m_hoverTimer = nullptr;
};
