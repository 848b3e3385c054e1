// The labelling panel's screen, a dark card that shows one of: the loading placeholder, a
// failure with "Close" (and "Upload a Deck" when there is no deck to label), the review's
// progress with a stop cross, or one slide at a time with the slide-type field and "Next" /
// "Finish". Every state can be closed.
#pragma once

#include <QWidget>

class OverlayButton;
class OverlayCard;
class QLabel;
class QLineEdit;
class QStackedWidget;
class SlideImageView;
class SlideLabelingOverlayViewModel;

class SlideLabelingOverlayView : public QWidget
{
    Q_OBJECT
public:
    enum class Page { Loading, Failure, Progress, Labelling, Empty };

    explicit SlideLabelingOverlayView(SlideLabelingOverlayViewModel *viewModel, QWidget *parent = nullptr);

    SlideLabelingOverlayViewModel *viewModel() const { return m_viewModel; }
    OverlayCard *card() const { return m_card; }
    Page page() const;
    // The page the model's state calls for, in the order loading, failure, progress, labelling.
    static Page pageFor(const SlideLabelingOverlayViewModel &model);

Q_SIGNALS:
    // "Upload a new deck": the founder replaces the deck being labelled.
    void uploadNewDeckRequested();

private:
    QWidget *buildFailurePage();
    QWidget *buildProgressPage();
    QWidget *buildLabellingPage();
    void refresh();
    void refreshLabelling();
    void closeCurrentState();

    SlideLabelingOverlayViewModel *m_viewModel;
    OverlayCard *m_card;
    QStackedWidget *m_pages;
    OverlayButton *m_close = nullptr;
    QLabel *m_failureText = nullptr;
    OverlayButton *m_failureUpload = nullptr;
    SlideImageView *m_slide = nullptr;
    OverlayButton *m_back = nullptr;
    QLineEdit *m_field = nullptr;
    OverlayButton *m_next = nullptr;
    QLabel *m_saveError = nullptr;
};
