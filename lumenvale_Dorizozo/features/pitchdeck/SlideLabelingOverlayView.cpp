/*
 * Builds every page of the labelling screen once, in a stack, and afterwards only switches between
 * them and refills their widgets. The view model holds the state: each changed signal runs
 * refresh(), which asks pageFor() for the page and copies the model's values into it. Input goes
 * the other way, from the field and the buttons straight to the model's slots, and comes back as
 * another changed signal. Only the request for a new deck leaves through the view's own signal,
 * for the window to handle.
 */
#include "features/pitchdeck/SlideLabelingOverlayView.h"

#include "features/pitchdeck/AnalysisProgressPage.h"
#include "features/pitchdeck/PitchDeckButtons.h"
#include "features/pitchdeck/SlideColumn.h"
#include "features/pitchdeck/SlideImageView.h"
#include "features/pitchdeck/SlideLabelingOverlayViewModel.h"
#include "features/pitchdeck/SlideLabelingSkeletonView.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"
#include "ui/TextStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A plain QWidget with a translucent background, so the card's dark fill shows behind the page's
// content.
QWidget *labelingTransparentPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setAttribute(Qt::WA_TranslucentBackground);
    return page;
}

// Builds the whole look anew, because title and background change together: orange when the slide
// has a label, faint white (alpha 26 of 255) when it has none.
OverlayButton::Look labelingNextLook(const QString &title, bool enabled)
{
    OverlayButton::Look look;
    look.text = title;
    look.textSize = 14;
    look.foreground = Qt::white;
    look.background = enabled ? Palette::accentOrange() : QColor(255, 255, 255, 26);
    look.radius = 8;
    look.padding = QMargins(24, 12, 24, 12);
    return look;
}

} // namespace

SlideLabelingOverlayView::SlideLabelingOverlayView(SlideLabelingOverlayViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_card(new OverlayCard(OverlayCard::Look{QColor(0, 0, 0, 230), Qt::transparent, Qt::transparent, 0, 24}, this))
    , m_pages(new QStackedWidget(m_card))
{
    setObjectName(QStringLiteral("slideLabelingOverlayView"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    m_pages->setAttribute(Qt::WA_TranslucentBackground);
    // The pages must be added in the order of the Page enum, since refresh() and page() cast
    // between the enum and the stack's index: Loading is 0, Failure 1, Progress 2, Labelling 3,
    // Empty 4. A page inserted here without its enum value in the same place would make every
    // later state show the wrong page.
    m_pages->addWidget(new SlideLabelingSkeletonView(m_pages));
    m_pages->addWidget(buildFailurePage());
    m_pages->addWidget(buildProgressPage());
    m_pages->addWidget(buildLabellingPage());
    m_pages->addWidget(labelingTransparentPage(m_pages));

    auto *grid = new QGridLayout(m_card);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_pages, 0, 0);
    m_close = PitchDeckButtons::cornerClose(grid, true, m_card);
    connect(m_close, &QAbstractButton::clicked, this, &SlideLabelingOverlayView::closeCurrentState);

    connect(m_viewModel, &SlideLabelingOverlayViewModel::changed, this, &SlideLabelingOverlayView::refresh);
    // The model may already hold state that it announced before this connection existed, so the
    // first fill is done by hand. It has to come after all pages and m_close are built, as
    // refresh() uses them without null checks.
    refresh();
}

// Sets m_failureText and m_failureUpload, which refresh() fills in on every change whichever page
// is showing. The stretches above and below keep the message centred vertically.
QWidget *SlideLabelingOverlayView::buildFailurePage()
{
    QWidget *page = labelingTransparentPage(m_pages);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(24);
    column->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(48, 48), Palette::systemRed(), devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_failureText = TextStyle::label(QString(), 16, QFont::Normal, Qt::white, page);
    m_failureText->setObjectName(QStringLiteral("failureText"));
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    m_failureText->setContentsMargins(24, 0, 24, 0);
    column->addWidget(m_failureText);
    OverlayButton *close = PitchDeckButtons::filled(QStringLiteral("Close"), 14, Qt::white, Palette::withOpacity(Palette::systemRed(), 0.8), 24, 10, page);
    close->setObjectName(QStringLiteral("failureCloseButton"));
    // Goes straight to closeOverlay rather than closeCurrentState, since no review is running
    // while this page shows.
    connect(close, &QAbstractButton::clicked, m_viewModel, &SlideLabelingOverlayViewModel::closeOverlay);
    m_failureUpload = PitchDeckButtons::filled(QStringLiteral("Upload a Deck"), 14, Qt::white, Palette::accentOrange(), 24, 10, page);
    m_failureUpload->setObjectName(QStringLiteral("failureUploadButton"));
    connect(m_failureUpload, &QAbstractButton::clicked, this, &SlideLabelingOverlayView::uploadNewDeckRequested);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(m_failureUpload);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return page;
}

// The page is handed the model's analysis object directly, so refresh() copies no progress into
// it.
QWidget *SlideLabelingOverlayView::buildProgressPage()
{
    auto *page = new AnalysisProgressPage(m_viewModel->analysis(), 32, -1, m_pages);
    page->note()->setText(QStringLiteral("Analyzing your pitch deck slides with AI experts. This may take a few minutes."));
    return page;
}

// Creates the widgets that refreshLabelling() fills: slide, error line, back button, field and
// next button. Their texts and visibility here are only starting values.
QWidget *SlideLabelingOverlayView::buildLabellingPage()
{
    auto *page = new SlideColumn(QMargins(24, 0, 24, 32), 12, m_pages);
    m_slide = page->slide();
    QLabel *prompt = TextStyle::label(QStringLiteral("To understand the structure of your deck, please tell us what type of slide this is."), 16,
                                      QFont::Normal, QColor(255, 255, 255, 179), page);
    prompt->setWordWrap(true);
    prompt->setContentsMargins(0, 0, 0, 24);
    page->content()->addWidget(prompt);
    m_saveError = TextStyle::label(QString(), 12, QFont::Normal, Palette::systemRed(), page);
    m_saveError->setObjectName(QStringLiteral("saveErrorText"));
    m_saveError->setWordWrap(true);
    m_saveError->setContentsMargins(0, 0, 0, 8);
    page->content()->addWidget(m_saveError);

    QHBoxLayout *row = page->bar();
    m_back = PitchDeckButtons::square(QStringLiteral("chevron.left"), 16, QColor(255, 255, 255, 179), QColor(255, 255, 255, 20), 40, page);
    m_back->setObjectName(QStringLiteral("backButton"));
    connect(m_back, &QAbstractButton::clicked, m_viewModel, &SlideLabelingOverlayViewModel::previousSlide);
    row->addWidget(m_back);

    m_field = new QLineEdit(page);
    m_field->setObjectName(QStringLiteral("slideTypeField"));
    m_field->setPlaceholderText(QStringLiteral("eg. cover, problem, solution,..."));
    m_field->setFont(TextStyle::font(16));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgba(255,255,255,20); border: 1px solid rgba(255,255,255,38);"
                                          " border-radius: 10px; padding: 11px 15px; }"));
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
    m_field->setPalette(fieldPalette);
    // textEdited fires for the user's typing but not for setText, so the text that
    // refreshLabelling() writes into the field does not come back to the model as an edit.
    connect(m_field, &QLineEdit::textEdited, m_viewModel, &SlideLabelingOverlayViewModel::setSlideDescription);
    connect(m_field, &QLineEdit::returnPressed, m_viewModel, &SlideLabelingOverlayViewModel::nextSlide);
    row->addWidget(m_field, 1);

    OverlayButton *upload = PitchDeckButtons::filled(QStringLiteral("Upload a new deck"), 14, Qt::white, QColor(255, 255, 255, 20), 16, 12, page);
    upload->setObjectName(QStringLiteral("uploadNewDeckButton"));
    connect(upload, &QAbstractButton::clicked, this, &SlideLabelingOverlayView::uploadNewDeckRequested);
    row->addWidget(upload);

    // Starts with the look of a slide without a label; refreshLabelling() sets the title, look and
    // enabled state before the page is worked with.
    m_next = new OverlayButton(labelingNextLook(QStringLiteral("Next"), false), page);
    m_next->setObjectName(QStringLiteral("nextButton"));
    connect(m_next, &QAbstractButton::clicked, m_viewModel, &SlideLabelingOverlayViewModel::nextSlide);
    row->addWidget(m_next);
    return page;
}

// The first matching test wins, so the order matters: slides of an earlier load may still be held
// during a new load or after a failed one, and must not bring up the labelling page then.
SlideLabelingOverlayView::Page SlideLabelingOverlayView::pageFor(const SlideLabelingOverlayViewModel &model)
{
    if (model.isLoading())
        return Page::Loading;
    // A failed save of the labels also sets an error message, but it belongs beside the field,
    // where the labels are still at hand and Next can be pressed again.
    if (!model.errorMessage().isEmpty() && !model.labelsSaveFailed())
        return Page::Failure;
    if (model.isAnalyzing())
        return Page::Progress;
    if (!model.slideImages().isEmpty())
        return Page::Labelling;
    return Page::Empty;
}

// Reads back the page actually shown, which refresh() set last, rather than working it out again
// from the model.
SlideLabelingOverlayView::Page SlideLabelingOverlayView::page() const
{
    return Page(m_pages->currentIndex());
}

void SlideLabelingOverlayView::refresh()
{
    const Page page = pageFor(*m_viewModel);
    m_pages->setCurrentIndex(int(page));
    // The failure page has a Close button of its own, so the corner cross would be a second one.
    m_close->setVisible(page != Page::Failure);
    m_failureText->setText(m_viewModel->errorMessage());
    // Shown when another upload is what helps, such as no deck found or a file that is no readable
    // PDF; a failed download leaves only Close.
    m_failureUpload->setVisible(m_viewModel->deckNeeded());
    if (page == Page::Labelling)
        refreshLabelling();
}

void SlideLabelingOverlayView::refreshLabelling()
{
    m_slide->setImage(m_viewModel->currentSlideImage());
    m_back->setVisible(m_viewModel->currentSlideIndex() > 0);
    // Rewriting equal text would move the cursor to the end at each keystroke, because every edit
    // comes back here through changed. The text differs after a move to another slide or when held
    // labels are restored.
    if (m_field->text() != m_viewModel->slideDescription())
        m_field->setText(m_viewModel->slideDescription());
    // A label of spaces only counts as missing and leaves the button disabled.
    const bool hasLabel = !m_viewModel->slideDescription().trimmed().isEmpty();
    m_next->setLook(labelingNextLook(m_viewModel->isLastSlide() ? QStringLiteral("Finish") : QStringLiteral("Next"), hasLabel));
    m_next->setEnabled(hasLabel);
    m_saveError->setText(m_viewModel->labelsSaveFailed() ? m_viewModel->errorMessage() : QString());
    m_saveError->setVisible(m_viewModel->labelsSaveFailed());
}

// During a review the cross stops the run, and the model then asks for the panel to be hidden; on
// the other pages it only hides the panel and leaves the state as it is.
void SlideLabelingOverlayView::closeCurrentState()
{
    if (page() == Page::Progress)
        m_viewModel->stopAnalysis();
    else
        m_viewModel->closeOverlay();
}
