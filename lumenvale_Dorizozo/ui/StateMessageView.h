// The short centred messages of lists that are empty or failed to load: a symbol above one
// line of text, grey for EmptyStateView ("tray"); LoadFailedView is a screen's failed load, its
// sentence under a red symbol and above a Retry.
#pragma once

#include "services/failure/FailureWords.h"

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

// What a screen shows in place of its content when it could not load: the translator's sentence
// and a Retry that loads it again. Only a sentence of FailureWords reaches it.
class LoadFailedView : public StateMessageView
{
    Q_OBJECT
public:
    explicit LoadFailedView(QWidget *parent = nullptr);

    void setFailure(const FailureSentence &sentence);

Q_SIGNALS:
    void retryRequested();

private:
    using StateMessageView::setMessage;
};
