/*
 * Gives the list view its rows from the model's own list of threads and signals changes as
 * narrowly as it can. Asking data() for the picture state is what starts a download; its callback
 * ends in pictureArrived, which signals the rows showing that picture. Loading and failed pictures
 * are remembered by URL, not by row, so conversations with the same picture share one request.
 */
#include "features/inbox/ConversationListModel.h"

#include "ui/AsyncImage.h"

ConversationListModel::ConversationListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Covers the thread fields that data() hands out, apart from the id, which setThreads has already
// found equal. A further field shown in the row has to be added here, or a change to it would not
// repaint.
bool ConversationListModel::sameRowLook(const ChatThreadInfo &a, const ChatThreadInfo &b)
{
    return a.partnerName == b.partnerName && a.partnerImageUrl == b.partnerImageUrl && a.status == b.status
           && a.reminderDueDate == b.reminderDueDate;
}

void ConversationListModel::setThreads(const QList<ChatThreadInfo> &threads)
{
    // The sizes are compared first because std::equal reads as many items from m_threads as the
    // new list has, and would run past the end of a shorter one.
    const bool sameOrder = threads.size() == m_threads.size()
                           && std::equal(threads.cbegin(), threads.cend(), m_threads.cbegin(),
                                         [](const ChatThreadInfo &a, const ChatThreadInfo &b) { return a.id == b.id; });
    if (!sameOrder) {
        beginResetModel();
        m_threads = threads;
        endResetModel();
        return;
    }
    // The new threads are in place before any signal, since the view may ask data() as soon as
    // dataChanged arrives. With three rows and a new status on the second, only row 1 is
    // signalled.
    const QList<ChatThreadInfo> previous = std::exchange(m_threads, threads);
    for (int row = 0; row < m_threads.size(); ++row) {
        if (!sameRowLook(previous.at(row), m_threads.at(row)))
            Q_EMIT dataChanged(index(row), index(row));
    }
}

void ConversationListModel::setBulkSelection(bool bulkMode, const QSet<QString> &selected)
{
    if (bulkMode == m_bulkMode && selected == m_bulkSelection)
        return;
    m_bulkMode = bulkMode;
    m_bulkSelection = selected;
    // An empty list has no first or last row to signal. Otherwise the whole range is signalled at
    // once, as a switch of the mode can concern each row.
    if (!m_threads.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_threads.size()) - 1), {BulkCheckedRole});
}

int ConversationListModel::rowOf(const QString &chatId) const
{
    for (int row = 0; row < m_threads.size(); ++row) {
        if (m_threads.at(row).id == chatId)
            return row;
    }
    return -1;
}

int ConversationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_threads.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_threads.size())
        return {};
    const ChatThreadInfo &thread = m_threads.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case PartnerNameRole:
        return thread.partnerName;
    case ThreadIdRole:
        return thread.id;
    case StatusRole:
        return int(thread.status);
    case ReminderDueRole:
        return thread.reminderDueDate.value_or(QDateTime());
    case PictureStateRole:
        return int(pictureState(thread));
    case Qt::DecorationRole:
        // Only reads the cache. A missing picture is requested through PictureStateRole, not here.
        if (thread.partnerImageUrl) {
            if (const QImage *image = AsyncImage::cachedImage(*thread.partnerImageUrl))
                return *image;
        }
        return {};
    case BulkCheckedRole:
        return m_bulkSelection.contains(thread.id);
    default:
        return {};
    }
}

// The cache is asked before the failed set, so a picture that failed here but has reached the
// cache since still shows. A failed URL is not requested again as long as this model lives, which
// keeps repaints from repeating the request.
ConversationListModel::PictureState ConversationListModel::pictureState(const ChatThreadInfo &thread) const
{
    if (!thread.partnerImageUrl || !AsyncImage::isAllowedUrl(*thread.partnerImageUrl))
        return PictureState::None;
    const QUrl &url = *thread.partnerImageUrl;
    if (AsyncImage::cachedImage(url))
        return PictureState::Loaded;
    if (m_picturesFailed.contains(url))
        return PictureState::Failed;
    requestPicture(url);
    return PictureState::Loading;
}

// Asked only for rows that are painted, so a long list loads the pictures it shows.
void ConversationListModel::requestPicture(const QUrl &url) const
{
    if (m_picturesLoading.contains(url))
        return;
    // Entered before the fetch, so that pictureArrived finds the entry to remove even if the
    // callback runs at once.
    m_picturesLoading.insert(url);
    auto *self = const_cast<ConversationListModel *>(this);
    AsyncImage::fetch(url, self, [self, url](const QImage &image) { self->pictureArrived(url, !image.isNull()); });
}

void ConversationListModel::pictureArrived(const QUrl &url, bool loaded)
{
    m_picturesLoading.remove(url);
    if (!loaded)
        m_picturesFailed.insert(url);
    // Searches by URL because the rows may have been reordered or replaced while the picture
    // loaded.
    for (int row = 0; row < m_threads.size(); ++row) {
        if (m_threads.at(row).partnerImageUrl == url)
            Q_EMIT dataChanged(index(row), index(row), {PictureStateRole, Qt::DecorationRole});
    }
}
