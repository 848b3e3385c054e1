// The results panel's screen, a white card that shows the loading indicator, an error with
// "Try Again" (or "Re-analyze Deck" when the stored review cannot be read), the slide viewer
// (one slide with its strengths and areas to improve, the slide counter, arrows and, on the last
// slide, "Re-analyze Deck"), or the deck review under way: its phase, the slides reviewed and
// Stop, then its end in words. Every state can be closed.
#pragma once

#include <QPointer>
#include <QWidget>

class OverlayButton;
class OverlayCard;
class PitchDeckAnalysisOverlayViewModel;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SlideImageView;

class PitchDeckAnalysisOverlayView : public QWidget
{
    Q_OBJECT
public:
    enum class Page { Loading, Error, Viewer, Empty, Review };

    explicit PitchDeckAnalysisOverlayView(QWidget *parent = nullptr);

    // Shows the model's state from now on; the view does not own it.
    void setViewModel(PitchDeckAnalysisOverlayViewModel *viewModel);
    PitchDeckAnalysisOverlayViewModel *viewModel() const { return m_viewModel; }
    OverlayCard *card() const { return m_card; }
    Page page() const;
    static Page pageFor(const PitchDeckAnalysisOverlayViewModel &model);

Q_SIGNALS:
    void closeRequested();
    // "Upload a new deck": the founder replaces the reviewed deck.
    void uploadNewDeckRequested();

private:
    QWidget *buildLoadingPage();
    QWidget *buildErrorPage();
    QWidget *buildViewerPage();
    QWidget *buildReviewPage();
    QWidget *buildReviewColumn(const QString &symbol, const QColor &color, const QString &title, QVBoxLayout **rows);
    void refresh();
    void refreshViewer();
    void refreshReview();

    QPointer<PitchDeckAnalysisOverlayViewModel> m_viewModel;
    OverlayCard *m_card;
    QStackedWidget *m_pages;
    QLabel *m_loadingText = nullptr;
    QLabel *m_errorText = nullptr;
    OverlayButton *m_errorAction = nullptr;
    SlideImageView *m_slide = nullptr;
    QWidget *m_reviews = nullptr;
    QVBoxLayout *m_strengths = nullptr;
    QVBoxLayout *m_improvements = nullptr;
    OverlayButton *m_previous = nullptr;
    QLabel *m_counter = nullptr;
    OverlayButton *m_next = nullptr;
    OverlayButton *m_reanalyze = nullptr;
    QWidget *m_reviewSpinner = nullptr;
    QLabel *m_reviewTitle = nullptr;
    QLabel *m_reviewStatus = nullptr;
    QLabel *m_reviewCount = nullptr;
    OverlayButton *m_stopReview = nullptr;
    OverlayButton *m_leaveReviewEnd = nullptr;
};
