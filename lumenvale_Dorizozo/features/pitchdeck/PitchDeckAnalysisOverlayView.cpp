/*
 * Builds a card with a stack of five pages and redraws it from the model each time the model emits
 * changed(). refresh() lets pageFor() choose the page, sets the loading and error texts, and fills
 * the viewer or review page only when that page is the one shown. Clicks go the other way: they
 * call the model, or leave as signals for the owner of the view. The view decides nothing about
 * loading or reviews itself, and without a model it shows the empty page.
 */
#include "features/pitchdeck/PitchDeckAnalysisOverlayView.h"

#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "features/pitchdeck/PitchDeckButtons.h"
#include "features/pitchdeck/SlideColumn.h"
#include "features/pitchdeck/SlideImageView.h"
#include "models/Palette.h"
#include "services/runs/RunRecord.h"
#include "ui/DoubleClickShield.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"
#include "ui/TextStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A page without a background of its own, so the white of the card shows through.
QWidget *resultsPlainPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setAttribute(Qt::WA_TranslucentBackground);
    return page;
}

// The pixmap is drawn for the parent's pixel ratio, so the icon stays sharp on a scaled screen
// while the label keeps its size in logical pixels.
QLabel *resultsIcon(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(Icons::pixmap(name, QSize(size, size), color, parent->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    return icon;
}

void clearResultsRows(QVBoxLayout *rows)
{
    // takeAt() hands the item over and returns null once the layout is empty, which ends the loop.
    // Deleting a layout item does not delete the widget it manages, so the row widget is deleted
    // by hand; otherwise old rows would stay on screen under the new ones.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
}

// Rebuilds the rows from nothing on each call, so rows of the slide shown before cannot remain. An
// empty list leaves the column with its header alone.
void fillResultsRows(QVBoxLayout *rows, const QStringList &entries, const QColor &bulletColor, QWidget *parent)
{
    clearResultsRows(rows);
    for (const QString &entry : entries) {
        auto *row = new QWidget(parent);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // Aligned to the top, the bullet stays beside the first line when the entry wraps over
        // several.
        line->addWidget(TextStyle::label(QStringLiteral("•"), 14, QFont::Bold, bulletColor, row), 0, Qt::AlignTop);
        QLabel *text = TextStyle::label(entry, 13, QFont::Normal, Palette::inkBlack(), row);
        text->setWordWrap(true);
        // The entries come from the stored review. A label left to detect the format could take an
        // entry with tags in it for rich text; as plain text it shows the characters as they are.
        text->setTextFormat(Qt::PlainText);
        line->addWidget(text, 1);
        rows->addWidget(row);
    }
}

} // namespace

PitchDeckAnalysisOverlayView::PitchDeckAnalysisOverlayView(QWidget *parent)
    : QWidget(parent)
    , m_card(new OverlayCard(OverlayCard::Look{Palette::pureWhite(), Qt::transparent, Qt::transparent, 0, 24}, this))
    , m_pages(new QStackedWidget(m_card))
{
    setObjectName(QStringLiteral("pitchDeckAnalysisOverlayView"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    m_pages->setAttribute(Qt::WA_TranslucentBackground);
    // The pages go in by the order of the Page enum, because refresh() and page() cast between the
    // enum and the stack index: Loading 0, Error 1, Viewer 2, Empty 3, Review 4. A page added or
    // moved here needs the same change in the enum.
    m_pages->addWidget(buildLoadingPage());
    m_pages->addWidget(buildErrorPage());
    m_pages->addWidget(buildViewerPage());
    m_pages->addWidget(resultsPlainPage(m_pages));
    m_pages->addWidget(buildReviewPage());

    auto *grid = new QGridLayout(m_card);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_pages, 0, 0);
    // The close button stands over the slide, most often dark: a light cross on a dark disc reads
    // over any slide and over the white of the other pages.
    OverlayButton *close = PitchDeckButtons::cornerClose(grid, true, m_card);
    connect(close, &QAbstractButton::clicked, this, &PitchDeckAnalysisOverlayView::closeRequested);
    // Run last, since it needs the stack filled. With no model yet it selects the empty page;
    // without it the stack would open on its first page, the spinner.
    refresh();
}

// The text stays empty here; refresh() fills it from the model, which names the step of the load
// that is running.
QWidget *PitchDeckAnalysisOverlayView::buildLoadingPage()
{
    QWidget *page = resultsPlainPage(m_pages);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(24);
    column->addStretch(1);
    column->addWidget(new Spinner(page, 30, Palette::inkBlack()), 0, Qt::AlignHCenter);
    m_loadingText = TextStyle::label(QString(), 16, QFont::Medium, Palette::inkBlack(), page);
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    m_loadingText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loadingText);
    column->addStretch(1);
    return page;
}

// One page serves two kinds of error. refresh() words the button, and the click handler reads the
// same flag of the model, so the words and the action agree.
QWidget *PitchDeckAnalysisOverlayView::buildErrorPage()
{
    QWidget *page = resultsPlainPage(m_pages);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(20);
    column->addStretch(1);
    column->addWidget(resultsIcon(QStringLiteral("exclamationmark.triangle"), 48, Palette::systemRed(), page), 0, Qt::AlignHCenter);
    QLabel *title = TextStyle::label(QStringLiteral("Error Loading Analysis"), 20, QFont::Bold, Palette::inkBlack(), page);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_errorText = TextStyle::label(QString(), 14, QFont::Normal, Palette::inkBlack(), page);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setContentsMargins(40, 0, 40, 0);
    column->addWidget(m_errorText);
    m_errorAction = PitchDeckButtons::filled(QStringLiteral("Try Again"), 16, Palette::inkBlack(), Palette::accentOrange(), 24, 12, page);
    m_errorAction->setObjectName(QStringLiteral("tryAgainButton"));
    connect(m_errorAction, &QAbstractButton::clicked, this, [this] {
        if (!m_viewModel)
            return;
        // An unreadable stored review would fail again on every load, so that case starts a new
        // review; other errors are answered by loading again.
        if (m_viewModel->errorOffersNewReview())
            m_viewModel->triggerNewAnalysis();
        else
            m_viewModel->loadAnalysis();
    });
    column->addWidget(m_errorAction, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Builds the header and an empty list below it, and hands the list's layout back through rows for
// refreshViewer() to fill. m_reviews must exist before the call, as it becomes the column's
// parent.
QWidget *PitchDeckAnalysisOverlayView::buildReviewColumn(const QString &symbol, const QColor &color, const QString &title, QVBoxLayout **rows)
{
    auto *column = new QWidget(m_reviews);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(resultsIcon(symbol, 16, color, column));
    header->addWidget(TextStyle::label(title, 18, QFont::Bold, Palette::inkBlack(), column));
    header->addStretch(1);
    layout->addLayout(header);
    *rows = new QVBoxLayout;
    (*rows)->setSpacing(8);
    layout->addLayout(*rows);
    // Takes up the spare height, so a short list stays under its header when the other column is
    // longer.
    layout->addStretch(1);
    return column;
}

// Lays out the slide, its two review columns and the bar of controls. What is visible in the bar
// depends on the slide's position and is set in refreshViewer(), not here.
QWidget *PitchDeckAnalysisOverlayView::buildViewerPage()
{
    auto *page = new SlideColumn(QMargins(32, 0, 32, 16), 10, m_pages);
    m_slide = page->slide();
    m_reviews = new QWidget(page);
    m_reviews->setObjectName(QStringLiteral("slideReview"));
    auto *reviews = new QHBoxLayout(m_reviews);
    reviews->setContentsMargins(0, 20, 0, 20);
    reviews->setSpacing(32);
    // Both columns have stretch 1 and so share the width equally, whatever the length of their
    // entries.
    reviews->addWidget(buildReviewColumn(QStringLiteral("checkmark.circle.fill"), Palette::systemGreen(), QStringLiteral("Strengths"), &m_strengths), 1);
    reviews->addWidget(buildReviewColumn(QStringLiteral("exclamationmark.circle.fill"), Palette::systemRed(), QStringLiteral("Areas to Improve"), &m_improvements), 1);
    page->content()->addWidget(m_reviews);

    QHBoxLayout *bar = page->bar();
    m_previous = PitchDeckButtons::square(QStringLiteral("chevron.left"), 14, Palette::textSecondary(), Palette::paleGray(), 32, page);
    m_previous->setObjectName(QStringLiteral("previousSlideButton"));
    bar->addWidget(m_previous);
    m_counter = TextStyle::label(QString(), 14, QFont::Medium, Palette::textSecondary(), page);
    m_counter->setObjectName(QStringLiteral("slideCounter"));
    m_counter->setAlignment(Qt::AlignCenter);
    // The stretch lets the counter take the width left over, which pushes the buttons to the ends
    // of the bar.
    bar->addWidget(m_counter, 1);
    m_next = PitchDeckButtons::square(QStringLiteral("chevron.right"), 14, Palette::textSecondary(), Palette::paleGray(), 32, page);
    m_next->setObjectName(QStringLiteral("nextSlideButton"));
    bar->addWidget(m_next);
    m_reanalyze = PitchDeckButtons::filled(QStringLiteral("Re-analyze Deck"), 14, Palette::inkBlack(), Palette::accentOrange(), 18, 8, page);
    m_reanalyze->setObjectName(QStringLiteral("reanalyzeButton"));
    bar->addWidget(m_reanalyze);
    OverlayButton *upload = PitchDeckButtons::filled(QStringLiteral("Upload a new deck"), 14, Palette::inkBlack(), Palette::paleGray(), 18, 8, page);
    upload->setObjectName(QStringLiteral("uploadNewDeckButton"));
    bar->addWidget(upload);
    connect(upload, &QAbstractButton::clicked, this, &PitchDeckAnalysisOverlayView::uploadNewDeckRequested);

    // The arrows do not check the position: previousSlide() and nextSlide() ignore a step past
    // either end.
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->previousSlide();
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->nextSlide();
    });
    // The review's Stop takes the page's middle as it starts: a double click starts and no more.
    DoubleClickShield::guard(m_reanalyze);
    connect(m_reanalyze, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->triggerNewAnalysis();
    });
    return page;
}

// Serves both a running review and its end. Spinner and Stop belong to the first, the leave button
// to the second, and refreshReview() switches between them.
QWidget *PitchDeckAnalysisOverlayView::buildReviewPage()
{
    QWidget *page = resultsPlainPage(m_pages);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(16);
    column->addStretch(1);
    m_reviewSpinner = new Spinner(page, 30, Palette::inkBlack());
    column->addWidget(m_reviewSpinner, 0, Qt::AlignHCenter);
    m_reviewTitle = TextStyle::label(QString(), 20, QFont::Bold, Palette::inkBlack(), page);
    m_reviewTitle->setObjectName(QStringLiteral("reviewTitle"));
    m_reviewTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_reviewTitle);
    m_reviewStatus = TextStyle::label(QString(), 16, QFont::Medium, Palette::inkBlack(), page);
    m_reviewStatus->setObjectName(QStringLiteral("reviewStatus"));
    m_reviewStatus->setAlignment(Qt::AlignCenter);
    m_reviewStatus->setWordWrap(true);
    m_reviewStatus->setTextFormat(Qt::PlainText);
    column->addWidget(m_reviewStatus);
    m_reviewCount = TextStyle::label(QString(), 14, QFont::Normal, Palette::textSecondary(), page);
    m_reviewCount->setObjectName(QStringLiteral("reviewCount"));
    m_reviewCount->setAlignment(Qt::AlignCenter);
    column->addWidget(m_reviewCount);
    m_stopReview = PitchDeckButtons::filled(QStringLiteral("Stop"), 14, Qt::white, Palette::systemRed(), 24, 10, page);
    m_stopReview->setObjectName(QStringLiteral("stopReviewButton"));
    // This only asks for the stop. The page stays until the run has really ended and the model
    // reports its end.
    connect(m_stopReview, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->stopReview();
    });
    column->addWidget(m_stopReview, 0, Qt::AlignHCenter);
    m_leaveReviewEnd = PitchDeckButtons::filled(QString(), 16, Palette::inkBlack(), Palette::accentOrange(), 24, 12, page);
    m_leaveReviewEnd->setObjectName(QStringLiteral("reviewEndButton"));
    // Leaving drops the shown end and loads the stored review, whether the run finished or was
    // stopped.
    connect(m_leaveReviewEnd, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->closeReviewEnd();
    });
    column->addWidget(m_leaveReviewEnd, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Accepts null, which leads to the empty page. The old model is disconnected first, so a load
// still running in it no longer causes redraws, and setting the same model twice leaves one
// connection.
void PitchDeckAnalysisOverlayView::setViewModel(PitchDeckAnalysisOverlayViewModel *viewModel)
{
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel)
        connect(m_viewModel, &PitchDeckAnalysisOverlayViewModel::changed, this, &PitchDeckAnalysisOverlayView::refresh);
    refresh();
}

// The order of the tests is the priority of the states. A review or its end outranks a load, and a
// load outranks an error. An error outranks slides: if the images arrived but the stored analysis
// failed, the error page is shown. Empty is what remains, such as a finished load that brought no
// images and no error.
PitchDeckAnalysisOverlayView::Page PitchDeckAnalysisOverlayView::pageFor(const PitchDeckAnalysisOverlayViewModel &model)
{
    if (model.review() || model.reviewEnd())
        return Page::Review;
    if (model.isLoading())
        return Page::Loading;
    if (!model.errorMessage().isEmpty())
        return Page::Error;
    if (!model.slideImages().isEmpty())
        return Page::Viewer;
    return Page::Empty;
}

PitchDeckAnalysisOverlayView::Page PitchDeckAnalysisOverlayView::page() const
{
    // The reverse of the cast in refresh(); it holds as long as the pages were added in enum
    // order.
    return Page(m_pages->currentIndex());
}

void PitchDeckAnalysisOverlayView::refresh()
{
    if (!m_viewModel) {
        m_pages->setCurrentIndex(int(Page::Empty));
        return;
    }
    const Page page = pageFor(*m_viewModel);
    m_pages->setCurrentIndex(int(page));
    m_loadingText->setText(m_viewModel->loadingText());
    m_errorText->setText(m_viewModel->errorMessage());
    // The look is copied, changed in its text and set only if the text differs, because changed()
    // arrives several times during one load and most of those leave the button as it is.
    OverlayButton::Look errorAction = m_errorAction->look();
    errorAction.text = m_viewModel->errorOffersNewReview() ? QStringLiteral("Re-analyze Deck") : QStringLiteral("Try Again");
    if (errorAction.text != m_errorAction->look().text)
        m_errorAction->setLook(errorAction);
    // Filled only when shown: without slides the counter would read "1 of 0".
    if (page == Page::Viewer)
        refreshViewer();
    if (page == Page::Review)
        refreshReview();
}

// The model holds either a followed review or an end, not both: follow() clears the end, and
// showReviewEnd() stores one only when no review is followed any more. The widgets are switched on
// that basis.
void PitchDeckAnalysisOverlayView::refreshReview()
{
    const std::optional<RunOutcome> end = m_viewModel->reviewEnd();
    const RunRecord *review = m_viewModel->review();
    m_reviewSpinner->setVisible(!end);
    m_reviewTitle->setText(m_viewModel->reviewTitle());
    m_reviewStatus->setText(m_viewModel->reviewStatus());
    m_reviewCount->setText(m_viewModel->reviewCount());
    m_reviewCount->setVisible(!m_viewModel->reviewCount().isEmpty());
    // Stop disappears once it has been requested, so it cannot be pressed twice, and is absent for
    // a run that cannot be stopped. The null test of review must come before the calls on it.
    m_stopReview->setVisible(!end && review && review->canStop() && !review->isStopRequested());
    m_leaveReviewEnd->setVisible(end.has_value());
    if (end) {
        OverlayButton::Look look = m_leaveReviewEnd->look();
        // Anything but Finished is a stop here, since showReviewEnd() sends failures to the error
        // page instead.
        look.text = end->end == RunEnd::Finished ? QStringLiteral("See the New Review") : QStringLiteral("Back to the Review");
        m_leaveReviewEnd->setLook(look);
    }
}

// Shows one slide and sets the controls by its position. With 12 slides, index 0 gives "1 of 12"
// with the next arrow only, and index 11 gives "12 of 12" with the previous arrow and "Re-analyze
// Deck". A deck of one slide shows no arrows, just the button.
void PitchDeckAnalysisOverlayView::refreshViewer()
{
    const int index = m_viewModel->currentSlideIndex();
    const int count = int(m_viewModel->slideImages().size());
    m_slide->setImage(m_viewModel->currentSlideImage());
    const auto analysis = m_viewModel->currentAnalysis();
    // A slide without an accepted analysis hides both columns, headers included. Rows of an
    // earlier slide may still be in them, but they are rebuilt before the columns are filled for
    // the next analysed slide.
    m_reviews->setVisible(analysis.has_value());
    if (analysis) {
        fillResultsRows(m_strengths, analysis->positives, Palette::systemGreen(), m_reviews);
        fillResultsRows(m_improvements, analysis->negatives, Palette::systemRed(), m_reviews);
    }
    m_previous->setVisible(index >= 1);
    m_counter->setText(QStringLiteral("%1 of %2").arg(index + 1).arg(count));
    const bool last = index >= count - 1;
    m_next->setVisible(!last);
    m_reanalyze->setVisible(last);
}
