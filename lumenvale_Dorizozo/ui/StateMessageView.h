// The short centred messages of lists that are empty or failed to load: a symbol above one
// line of text, grey for EmptyStateView ("tray") and red for ErrorStateView; LoadFailedView is
// a screen's failed load, its sentence above a Retry.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

class StateMessageView : public QWidget
{
    Q_OBJECT
public:
    void setMessage(const QString &message);
    QString message() const;

protected:
    StateMessageView(const QString &message, const QString &symbol, const QColor &symbolColor, const QColor &textColor, QWidget *parent);
    // Puts widget under the message, centred.
    void addBelowMessage(QWidget *widget);

private:
    QLabel *m_message = nullptr;
    QVBoxLayout *m_stack = nullptr;
};

class EmptyStateView : public StateMessageView
{
    Q_OBJECT
public:
    explicit EmptyStateView(const QString &message, QWidget *parent = nullptr);
};

class ErrorStateView : public StateMessageView
{
    Q_OBJECT
public:
    explicit ErrorStateView(const QString &message, QWidget *parent = nullptr);
};

// What a screen shows in place of its content when it could not load: the translator's sentence
// and a Retry that loads it again.
class LoadFailedView : public StateMessageView
{
    Q_OBJECT
public:
    explicit LoadFailedView(QWidget *parent = nullptr);

Q_SIGNALS:
    void retryRequested();
};
