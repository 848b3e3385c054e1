// The logic of the slide-labelling panel: it fetches the founder's newest deck, draws its pages,
// keeps one label per slide as the founder steps through them, then stores the slide images
// and the labels and runs the slide-by-slide review, whose progress it publishes. Labels typed and
// not stored are held by the session's home of unsaved work for their deck, and come back when
// the same deck is labelled again.
#pragma once

#include "features/pitchdeck/InitialPitchDeckScore.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"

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
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

class HeldTyping;
class PitchDeckReviewRun;

class SlideLabelingOverlayViewModel : public QObject
{
    Q_OBJECT
public:
    static inline const QString startNotification = QStringLiteral("StartSlideLabeling");

    // engine: the review to run (null: the shared one). Observes "StartSlideLabeling".
    explicit SlideLabelingOverlayViewModel(InitialPitchDeckScore *engine = nullptr, QObject *parent = nullptr);

    // The slides as PNG bytes; only the one on screen is decoded.
    const QList<QByteArray> &slideImages() const { return m_slideImages; }
    QImage currentSlideImage() const;
    const QStringList &slideLabels() const { return m_slideLabels; }
    int currentSlideIndex() const { return m_currentSlideIndex; }
    bool isLastSlide() const { return !m_slideImages.isEmpty() && m_currentSlideIndex == m_slideImages.size() - 1; }
    QString slideDescription() const { return m_slideDescription; }
    void setSlideDescription(const QString &text);
    bool isLoading() const { return m_isLoading; }
    QString loadingText() const { return m_loadingText; }
    QString errorMessage() const { return m_errorMessage; }
    // The last failure was the label save: the slides stay on screen and Finish tries again.
    bool labelsSaveFailed() const { return m_labelsSaveFailed; }
    // The slides could not be loaded because there is no deck, or none that reads as a PDF: the
    // failure offers the upload.
    bool deckNeeded() const { return m_deckNeeded; }
    bool isAnalyzing() const { return m_isAnalyzing; }
    PitchDeckAnalysisProgressViewModel *analysis() const { return m_analysis; }
    std::optional<QUuid> userId() const { return m_userId; }

    // The "StartSlideLabeling" user info: loads the deck of its "userId". Ignored while a
    // review runs, so a second start cannot begin a second run.
    void startLabeling(const QVariantMap &info);
    QCoro::Task<> loadSlides(QUuid userId);
    // Stores the field as the current slide's label and moves on, showing the label stored for
    // the slide reached; on the last slide starts the review (not while one runs).
    void nextSlide();
    void previousSlide();
    QCoro::Task<> startAnalysis();
    // Uploads the slide images and stores the labels; false (with errorMessage) on failure.
    QCoro::Task<bool> saveLabels();
    // The storage path of each uploaded slide image, by slide number.
    QCoro::Task<QHash<int, QString>> uploadSlideImages();
    // Ends the review before its next slide: nothing is stored and no results open. The review
    // runs as a PitchDeckReviewRun with a record in the session's run centre.
    void stopAnalysis();
    void closeOverlay();

    // The slide_labels text for labels and uploaded image paths.
    static QString labelDocument(const QStringList &labels, const QHash<int, QString> &imagePaths);

Q_SIGNALS:
    void changed();
    // The panel should leave the screen.
    void hideRequested();
    // The review of the user's deck was stored; the results should open.
    void analysisSucceeded(const QUuid &userId);

private:
    QCoro::Task<> runLoad(QUuid userId, int generation);
    // The review's end as this panel shows it; a stopped review was shown already.
    bool showRunEnd(const PitchDeckRunResult &result, const QUuid &userId, const InitialPitchDeckScore::StopFlag &stop);
    void clearStoppedAnalysis();
    void failLoad(const QString &reason, bool deckNeeded = false);
    void setLoadingText(const QString &text);
    // The labels with the field's text as the shown slide's.
    QStringList labelsAsTyped() const;
    // Hands the labels typed and not stored to the session's home of unsaved work.
    void holdUnsavedLabels();
    // Puts back labels held for the deck on screen.
    void restoreLabels(const QJsonObject &held);
    void clearLabels();

    QPointer<InitialPitchDeckScore> m_engine;
    PitchDeckAnalysisProgressViewModel *m_analysis;
    HeldTyping *m_typing;
    // The stored file name of the deck on screen.
    QString m_deckName;
    QList<QByteArray> m_slideImages;
    QStringList m_slideLabels;
    // The labels as the last save stored them.
    QStringList m_savedLabels;
    int m_currentSlideIndex = 0;
    QString m_slideDescription;
    bool m_isLoading = false;
    QString m_loadingText;
    QString m_errorMessage;
    bool m_labelsSaveFailed = false;
    bool m_deckNeeded = false;
    bool m_isAnalyzing = false;
    std::optional<QUuid> m_userId;
    int m_loadGeneration = 0;
    InitialPitchDeckScore::StopFlag m_runStop;
    QPointer<PitchDeckReviewRun> m_run;
    mutable int m_decodedIndex = -1;
    mutable QImage m_decodedSlide;
};
