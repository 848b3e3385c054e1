// The logic of the results panel: it loads the slide images of the founder's newest slides
// folder and the stored review, pairs each image with the review of its slide number, moves
// from slide to slide and starts a new review.
#pragma once

#include "features/pitchdeck/InitialPitchDeckScore.h"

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
    // Hides the panel and runs the review again in the background (a PitchDeckReviewRun); the
    // panel comes back with the new review when it is stored, or with the run's error.
    void triggerNewAnalysis();
    // The error page with this message, whose "Try Again" loads the stored review.
    void showFailure(const QString &message);

    // The members of a stored review that carry both lists and a slide type.
    static QHash<QString, AnalysisResult> acceptedResults(const QJsonObject &data);

Q_SIGNALS:
    void changed();
    void hideRequested();
    // The new review of this user is stored: the panel opens on it.
    void reanalysisStored(const QUuid &userId);
    // The new review failed: the panel shows this model's error again.
    void showRequested();

private:
    void runNewAnalysis(const QUuid &userId);
    bool showNewAnalysisEnd(const PitchDeckRunResult &result, const QUuid &userId);

    QPointer<InitialPitchDeckScore> m_engine;
    bool m_isLoading = true;
    QString m_loadingText = QStringLiteral("Loading analysis...");
    QString m_errorMessage;
    QList<SlideImage> m_slideImages;
    QHash<QString, AnalysisResult> m_analysisData;
    int m_currentSlideIndex = 0;
    std::optional<QUuid> m_userId;
    mutable int m_decodedIndex = -1;
    mutable QImage m_decodedSlide;
};
