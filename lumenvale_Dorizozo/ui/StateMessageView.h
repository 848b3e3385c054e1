// The short centred messages of lists that are empty or failed to load: a symbol above one
// line of text, grey for EmptyStateView ("tray") and red for ErrorStateView.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

class StateMessageView : public QWidget
{
    Q_OBJECT
public:
    void setMessage(const QString &message);
    QString message() const;

protected:
    StateMessageView(const QString &message, const QString &symbol, const QColor &symbolColor, const QColor &textColor, QWidget *parent);

private:
    QLabel *m_message = nullptr;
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
