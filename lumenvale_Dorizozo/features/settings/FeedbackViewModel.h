// The feedback form's store: type, text and rating as entered, the check for an empty text,
// and the insert of one user_feedback row with its progress and outcome.
#pragma once

#include "services/session/UnsavedWork.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class FeedbackViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString feedbackType READ feedbackType WRITE setFeedbackType NOTIFY changed)
    Q_PROPERTY(QString feedbackText READ feedbackText WRITE setFeedbackText NOTIFY changed)
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY changed)
public:
    static constexpr int initialRating = 3;
    static constexpr int successShownMs = 2000;
    // Where the home of unsaved work holds the typed feedback until it is sent: it outlives the
    // form, and a quit the desktop asks for keeps it.
    static const UnsavedWork::Place &typingPlace();

    explicit FeedbackViewModel(QObject *parent = nullptr);

    QString feedbackType() const { return m_feedbackType; }
    void setFeedbackType(const QString &type);
    QString feedbackText() const { return m_feedbackText; }
    void setFeedbackText(const QString &text);
    int rating() const { return m_rating; }
    void setRating(int rating);
    bool isLoading() const { return m_isLoading; }
    bool showError() const { return m_showError; }
    void setShowError(bool show);
    QString errorMessage() const { return m_errorMessage; }
    bool showSuccess() const { return m_showSuccess; }

    // The row for the signed-in user's id, with the entries as they are now.
    QJsonObject feedbackRow(const QString &userId) const;
    // True when the row was stored; every outcome also shows in the flags and the message.
    QCoro::Task<bool> submitFeedback();

Q_SIGNALS:
    void changed();

private:
    void fail(const QString &message);

    QString m_feedbackType = QStringLiteral("feature");
    QString m_feedbackText;
    int m_rating = initialRating;
    bool m_isLoading = false;
    bool m_showError = false;
    QString m_errorMessage;
    bool m_showSuccess = false;
};
