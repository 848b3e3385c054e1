/*
 * Holds the entries of the feedback form and sends them as one row for the signed-in user. Setters
 * store a value and emit changed only when it differs, which lets a view write back what it has
 * just read without a loop. Typed text is mirrored into the session's unsaved work, from which the
 * constructor restores it. submitFeedback raises the loading flag, inserts the row, and on success
 * clears the text and its held copy; other outcomes keep the entries.
 */
#include "features/settings/FeedbackViewModel.h"

#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"

#include <QPointer>
#include <QTimer>

FeedbackViewModel::FeedbackViewModel(QObject *parent)
    : QObject(parent)
    // Feedback typed before this form (a sheet closed, a quit that kept it for the account) shows again.
    , m_feedbackText(SessionServices::currentUnsavedWork().heldText(typingPlace().key))
{
    connect(&SessionServices::currentUnsavedWork(), &UnsavedWork::dropped, this, [this](const QString &key) {
        // The signal reports any dropped key, so other places' work must not empty this form.
        if (key == typingPlace().key)
            setFeedbackText(QString());
    });
}

void FeedbackViewModel::setFeedbackType(const QString &type)
{
    if (m_feedbackType == type)
        return;
    m_feedbackType = type;
    Q_EMIT changed();
}

void FeedbackViewModel::setFeedbackText(const QString &text)
{
    if (m_feedbackText == text)
        return;
    m_feedbackText = text;
    SessionServices::currentUnsavedWork().hold(typingPlace(), text);
    Q_EMIT changed();
}

const UnsavedWork::Place &FeedbackViewModel::typingPlace()
{
    static const UnsavedWork::Place place{QStringLiteral("settings/feedback"), QStringLiteral("your feedback, not sent yet")};
    return place;
}

void FeedbackViewModel::setRating(int rating)
{
    if (m_rating == rating)
        return;
    m_rating = rating;
    Q_EMIT changed();
}

void FeedbackViewModel::setShowError(bool show)
{
    if (m_showError == show)
        return;
    m_showError = show;
    Q_EMIT changed();
}

void FeedbackViewModel::fail(const QString &message)
{
    // Emits without comparing, so a new message reaches the view even if the error flag is already
    // up.
    m_showError = true;
    m_errorMessage = message;
    Q_EMIT changed();
}

QJsonObject FeedbackViewModel::feedbackRow(const QString &userId) const
{
    const std::optional<QUuid> id = UuidText::parse(userId);
    // An id that parses is written in the upper-case UUID form; one that does not is still sent,
    // simply upper-cased.
    return QJsonObject{
        {QStringLiteral("user_id"), id ? UuidText::upper(*id) : userId.toUpper()},
        {QStringLiteral("feedback_type"), m_feedbackType},
        {QStringLiteral("feedback_text"), m_feedbackText},
        {QStringLiteral("rating"), qint64(m_rating)},
        {QStringLiteral("status"), QStringLiteral("pending")},
    };
}

QCoro::Task<bool> FeedbackViewModel::submitFeedback()
{
    // Checked before the loading flag is raised, so this early return has nothing to reset.
    if (m_feedbackText.isEmpty()) {
        fail(QStringLiteral("Please enter your feedback"));
        co_return false;
    }
    QPointer<FeedbackViewModel> self(this);
    m_isLoading = true;
    Q_EMIT changed();
    bool stored = false;
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user) {
        fail(FailureWords::notSignedIn(QStringLiteral("send your feedback again")));
    } else {
        const BackendResult<QueryResponse> inserted =
            co_await SessionServices::currentSession().supabase()->from(QStringLiteral("user_feedback")).insert(feedbackRow(user->id)).returningNothing().execute();
        // The model may have been destroyed during the request; from here on no member may be
        // touched unless it still exists.
        if (!self)
            co_return false;
        stored = inserted.ok();
        if (!stored)
            fail(FailureWords::say({.failed = QStringLiteral("Your feedback was not sent"), .retry = QStringLiteral("send it again")},
                                   Failure::fromBackend(inserted.error())));
    }
    if (stored) {
        m_showSuccess = true;
        // Cleared directly and not through the setter, which would hold an empty text and emit
        // early; the held copy is released next, and the emit at the end reports everything
        // together.
        m_feedbackText.clear();
        SessionServices::currentUnsavedWork().release(typingPlace().key);
        m_rating = initialRating;
        // The model is the timer's context, so a form closed before the time is up cancels the
        // call.
        QTimer::singleShot(DelayScale::scaledMs(successShownMs), this, [this] {
            m_showSuccess = false;
            Q_EMIT changed();
        });
    }
    m_isLoading = false;
    Q_EMIT changed();
    co_return stored;
}
