// The backend side of one investor's detail sheet: its outreach status (read when the sheet
// shows, written from the status menu) and its nine messages (each saved to its own column).
// Every write is scoped to the row's id and the signed-in user, and announced with
// "investorDataChanged" once it has stored something.
#pragma once

#include "features/detail/InvestorDetailContext.h"
#include "features/detail/MessageColumn.h"
#include "models/Investor.h"
#include "services/session/UnsavedWork.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class InvestorDetailViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString contactStatus READ contactStatus NOTIFY contactStatusChanged)
    Q_PROPERTY(bool isUpdatingStatus READ isUpdatingStatus NOTIFY isUpdatingStatusChanged)
    Q_PROPERTY(QString statusFailure READ statusFailure NOTIFY statusFailureChanged)
public:
    static inline const QString dataChangedNotification = QStringLiteral("investorDataChanged");

    // What became of one message save: the text as stored, or the founder's sentence on why nothing was.
    struct SaveOutcome
    {
        bool saved = false;
        QString storedText;
        QString failure;
    };

    InvestorDetailViewModel(const Investor &investor, InvestorDetailContext context, QObject *parent = nullptr);

    const Investor &investor() const { return m_investor; }
    QString contactStatus() const { return m_contactStatus; }
    bool isUpdatingStatus() const { return m_isUpdatingStatus; }
    // Why the last status update stored nothing, in words for the founder; empty once an update
    // starts or when the last one was stored.
    QString statusFailure() const { return m_statusFailure; }
    // The sheet's copy of a message: the investor's, until a save stores another.
    QString message(MessageColumn column) const { return m_messages.value(column); }

    // Where an unsaved edit of this investor's message in this column is held; `what` names the
    // message as its row does ("Cold Outreach (Email)").
    UnsavedWork::Place messagePlace(MessageColumn column, const QString &what) const;

    // Reads the stored outreach status; an answer that arrives after an update started is dropped.
    QCoro::Task<> refreshContactStatus();
    // Logs the choice and starts the update without waiting for it.
    void selectContactStatus(const QString &status);
    // Writes the status; true when a row of the user's took it. Otherwise the status stays as it
    // was and statusFailure says why.
    QCoro::Task<bool> updateContactStatus(QString status);
    // Writes one message column; on success the sheet's copy becomes the stored text.
    QCoro::Task<SaveOutcome> saveMessage(MessageColumn column, QString text);

Q_SIGNALS:
    void contactStatusChanged(const QString &status);
    void isUpdatingStatusChanged(bool updating);
    void statusFailureChanged(const QString &failure);
    void messageChanged(MessageColumn column, const QString &text);

private:
    void setContactStatus(const QString &status);
    void setUpdatingStatus(bool updating);
    void setStatusFailure(const QString &failure);
    // The profile row of the signed-in user, ready for a select or an update; nothing when
    // nobody is signed in.
    std::optional<BackendQuery> ownRowQuery() const;
    void postDataChanged();

    Investor m_investor;
    InvestorDetailContext m_context;
    QString m_contactStatus;
    bool m_isUpdatingStatus = false;
    QString m_statusFailure;
    // Raised by every status update, so that an older refresh answer is recognised.
    int m_statusGeneration = 0;
    QHash<MessageColumn, QString> m_messages;
};
