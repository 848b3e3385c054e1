// The logic of the results panel: it loads the slide images of the founder's newest slides
// folder and the stored review, pairs each image with the review of its slide number, moves
// from slide to slide, starts a new review and follows the deck review under way through its
// record in the session's run centre (progress, Stop, and its end in words).
#pragma once

#include "features/pitchdeck/InitialPitchDeckScore.h"
#include "services/runs/RunOutcome.h"
#include "services/runs/RunRecord.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class PitchDeckAnalysisOverlayViewModel : public QObject
{
    Q_OBJECT
public:
    struct AnalysisResult
    {
        QStringList positives;
        QStringList negatives;
        QString slideType;
    };

    // One image of the slides folder and the slide number its file name carries.
    struct SlideImage
    {
        int slideNumber = 0;
        QByteArray png;
    };

    // engine: the review that "Re-analyze Deck" runs (null: the shared one).
    explicit PitchDeckAnalysisOverlayViewModel(InitialPitchDeckScore *engine = nullptr, QObject *parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    QString loadingText() const { return m_loadingText; }
    QString errorMessage() const { return m_errorMessage; }
    // The error's way on is a new review ("Re-analyze Deck"), not loading the stored one again:
    // the stored review cannot be read.
    bool errorOffersNewReview() const { return m_errorOffersNewReview; }
    const QList<SlideImage> &slideImages() const { return m_slideImages; }
    const QHash<QString, AnalysisResult> &analysisData() const { return m_analysisData; }
    int currentSlideIndex() const { return m_currentSlideIndex; }
    std::optional<QUuid> userId() const { return m_userId; }
    void setUserId(const QUuid &userId) { m_userId = userId; }

    // The slide on screen, decoded; the review stored for its slide number, if any.
    QImage currentSlideImage() const;
    std::optional<AnalysisResult> currentAnalysis() const;

    QCoro::Task<> loadAnalysis();
    QCoro::Task<> loadSlideImages();
    void applyAnalysis(const QJsonObject &data);
    void nextSlide();
    void previousSlide();
    // Runs the review again (a PitchDeckReviewRun) and follows it: the panel shows its progress
    // and Stop, and its end once its record has ended.
    void triggerNewAnalysis();
    // The error page with this message, whose "Try Again" loads the stored review.
    void showFailure(const QString &message);

    // The deck review this panel follows while it runs, or nothing.
    RunRecord *review() const { return m_review; }
    // How a followed review ended, finished or stopped, until the founder goes back to the review.
    std::optional<RunOutcome> reviewEnd() const { return m_reviewEnd; }
    // Follows the session's deck review under way; false when none runs.
    bool followReview();
    // The founder's Stop of the followed review, through its record.
    void stopReview();
    // A deck review ended: shows the end kept in the session's run centre (a failure on the
    // error page, a finish or a stop in words), or the stored review when the followed one left
    // none. False when there was nothing to show.
    bool showReviewEnd();
    // From a review's end back to the stored review.
    void closeReviewEnd();
    // The review page's texts: its title, the phase or the end in words, and the slides reviewed.
    QString reviewTitle() const;
    QString reviewStatus() const;
    QString reviewCount() const;

    // The members of a stored review that carry both lists and a slide type.
    static QHash<QString, AnalysisResult> acceptedResults(const QJsonObject &data);

Q_SIGNALS:
    void changed();

private:
    void follow(RunRecord *record);
    void stopFollowing();

    QPointer<InitialPitchDeckScore> m_engine;
    bool m_isLoading = true;
    QString m_loadingText = QStringLiteral("Loading analysis...");
    QString m_errorMessage;
    bool m_errorOffersNewReview = false;
    QList<SlideImage> m_slideImages;
    QHash<QString, AnalysisResult> m_analysisData;
    int m_currentSlideIndex = 0;
    std::optional<QUuid> m_userId;
    QPointer<RunRecord> m_review;
    std::optional<RunOutcome> m_reviewEnd;
    mutable int m_decodedIndex = -1;
    mutable QImage m_decodedSlide;
};
