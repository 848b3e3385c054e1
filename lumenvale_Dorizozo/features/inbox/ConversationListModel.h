// The conversation list's rows over the view model's conversations. A new list is compared
// with the shown one: the same conversations in the same order only signal the rows that
// changed (a status or reminder repaints its row), anything else resets the rows. Pictures load
// through the shared image cache; a finished load repaints the rows that show it.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QAbstractListModel>
#include <QSet>
#include <QUrl>

class ConversationListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ThreadIdRole = Qt::UserRole + 1,
        PartnerNameRole,
        StatusRole,          // int of MessageStatus
        ReminderDueRole,     // QDateTime, invalid without a reminder
        PictureStateRole,    // int of PictureState
        BulkCheckedRole,     // bool, only meaningful in bulk mode
    };
    enum class PictureState { None, Loading, Loaded, Failed };

    explicit ConversationListModel(QObject *parent = nullptr);

    void setThreads(const QList<ChatThreadInfo> &threads);
    void setBulkSelection(bool bulkMode, const QSet<QString> &selected);
    bool bulkMode() const { return m_bulkMode; }
    const QList<ChatThreadInfo> &threads() const { return m_threads; }
    int rowOf(const QString &chatId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    PictureState pictureState(const ChatThreadInfo &thread) const;
    void requestPicture(const QUrl &url) const;
    void pictureArrived(const QUrl &url, bool loaded);
    static bool sameRowLook(const ChatThreadInfo &a, const ChatThreadInfo &b);

    QList<ChatThreadInfo> m_threads;
    bool m_bulkMode = false;
    QSet<QString> m_bulkSelection;
    mutable QSet<QUrl> m_picturesLoading;
    QSet<QUrl> m_picturesFailed;
};
