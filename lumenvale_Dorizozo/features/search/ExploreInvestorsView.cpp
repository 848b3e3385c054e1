/*
 * Builds the widgets of the investor search screen and keeps them in step with the screen model.
 * Input goes out to the model as slot calls, and the model's change signals come back to the
 * refresh methods, which read its state again instead of carrying values in the signals. The
 * header card and the two-page table area sit in a layout; the bulk-add layer, its panel and the
 * detail sheet float above and are placed by hand at opening and on each resize. The constructor
 * must build every part before its first refresh, which touches nearly all of them.
 */
#include "features/search/ExploreInvestorsView.h"

#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "features/search/AddBulkPopover.h"
#include "features/search/AngelInvestorDetailView.h"
#include "features/search/InvestorTableSection.h"
#include "models/Palette.h"
#include "services/infra/UpdateManager.h"
#include "ui/DoubleClickShield.h"
#include "ui/FilterRequirementWarningView.h"
#include "ui/Icons.h"
#include "ui/KeptClear.h"
#include "ui/LoadingIndicators.h"
#include "ui/PillButton.h"
#include "ui/PulseEffect.h"
#include "ui/SheetPresenter.h"
#include "ui/TextStyle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace ExploreInvestorsViewParts {

// The dimmed layer under the bulk-add panel; a click on it closes the panel.
class BulkAddLayer : public QWidget
{
public:
    // The callback is invoked without a check for emptiness, so it must hold something callable.
    BulkAddLayer(QWidget *parent, std::function<void()> onClick)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("bulkAddLayer"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Black at alpha 77 of 255 dims what lies beneath by about 30 percent.
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 77));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // An accepted press ends here and does not travel on to the parent view.
        event->accept();
        // The callback clears the popover flag, and refreshBulkAdd answers the change by hiding
        // this layer while the handler is still running. It is hidden and kept for the next
        // opening, not deleted, so the object outlives the call.
        m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace ExploreInvestorsViewParts

// The new screen model has no parent yet; the constructor this one delegates to adopts it at its
// end.
ExploreInvestorsView::ExploreInvestorsView(QWidget *parent)
    : ExploreInvestorsView(new ExploreInvestorsScreenViewModel, parent)
{
}

// Takes ownership of the screen model, which must not be null: the builders read it and connect to
// it straight away.
ExploreInvestorsView::ExploreInvestorsView(ExploreInvestorsScreenViewModel *screen, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("exploreInvestorsView"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::lightGray());
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeaderCard());
    // Must exist before buildErrorPanel runs, which uses it as the parent of the error page.
    m_tableArea = new QStackedWidget(this);
    m_table = new InvestorTableSection(m_screen, m_tableArea);
    // The order of adding fixes the page numbers that refresh relies on: 0 is the table, 1 the
    // error panel.
    m_tableArea->addWidget(m_table);
    m_tableArea->addWidget(buildErrorPanel());
    column->addWidget(m_tableArea, 1);

    // Created hidden and outside the layout, once for the life of the view. resizeEvent uses it
    // without a null check, so it has to be made here and not at the first opening.
    m_bulkAddLayer = new ExploreInvestorsViewParts::BulkAddLayer(this, [this] { m_screen->setShowAddBulkPopover(false); });
    m_bulkAddLayer->hide();
    bindSheets();

    connect(m_screen, &ExploreInvestorsScreenViewModel::screenChanged, this, &ExploreInvestorsView::refresh);
    connect(m_screen, &ExploreInvestorsScreenViewModel::matchCountsChanged, this, &ExploreInvestorsView::refreshMatchCaption);
    connect(m_screen, &ExploreInvestorsScreenViewModel::matchNoteChanged, this, [this] { showMatchNote(m_screen->matchNote()); });
    connect(m_screen, &ExploreInvestorsScreenViewModel::showAddBulkPopoverChanged, this, &ExploreInvestorsView::refreshBulkAdd);
    connect(m_screen, &ExploreInvestorsScreenViewModel::selectedInvestorChanged, this, &ExploreInvestorsView::refreshDetailSheet);
    // The signals only tell of later changes, so the state the model already has is drawn once
    // here.
    refresh();
    // Adopted last, so the widgets that draw it go before it does.
    m_screen->setParent(this);
}

// Returns a holder with the card and, under it, the line for match notes. The widgets that change
// later are kept in members for refresh, refreshMatchCaption and showMatchNote.
QWidget *ExploreInvestorsView::buildHeaderCard()
{
    auto *holder = new QWidget(this);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(32, 20, 32, 20);
    auto *card = new QWidget(holder);
    card->setObjectName(QStringLiteral("searchHeaderCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The colour is written with HexArgb because the plain name of a QColor drops its alpha, and
    // the orange corner would then be solid instead of 15 percent strong.
    card->setStyleSheet(QStringLiteral("#searchHeaderCard { border: 1px solid #D1D5DB; border-radius: 12px;"
                                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 #F4F4F4); }")
                            .arg(Palette::withOpacity(Palette::accentOrange(), 0.15).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);

    m_matchButton = new QPushButton(card);
    m_matchButton->setObjectName(QStringLiteral("matchButton"));
    m_matchButton->setCursor(Qt::PointingHandCursor);
    m_matchButton->setToolTip(QStringLiteral("Run AI matching to find the best investors for your startup"));
    // Icon, spinner and caption are child widgets in a layout of the button's own, as its built-in
    // text and icon stay unused. The button's size hint does not know of them, which is why
    // refreshMatchCaption sets a minimum size.
    auto *label = new QHBoxLayout(m_matchButton);
    label->setContentsMargins(12, 8, 12, 8);
    label->setSpacing(6);
    m_matchIcon = new QLabel(m_matchButton);
    m_matchIcon->setPixmap(Icons::pixmap(QStringLiteral("Agent_icon"), QSize(24, 24), Palette::inkBlack(), devicePixelRatioF()));
    m_matchSpinner = new Spinner(m_matchButton, 17, Palette::inkBlack());
    m_matchCaption = TextStyle::label(QString(), 14, QFont::Medium, Palette::inkBlack(), m_matchButton);
    m_matchCaption->setObjectName(QStringLiteral("matchCaption"));
    for (QWidget *part : {static_cast<QWidget *>(m_matchIcon), static_cast<QWidget *>(m_matchSpinner), static_cast<QWidget *>(m_matchCaption)}) {
        // Without this the icon, spinner and caption would take the clicks meant for the button
        // under them.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(part);
    }
    // The run's Stop appears beside the start: a double click starts and no more.
    DoubleClickShield::guard(m_matchButton);
    // startMatching returns a QCoro task that nobody awaits here: it starts at the call and
    // carries on after the lambda has dropped it.
    connect(m_matchButton, &QPushButton::clicked, m_screen, [this] { m_screen->startMatching(); });
    m_matchPulse = new PulseEffect(m_matchButton);
    row->addWidget(m_matchButton);
    // A long match (a thousand investors take half an hour) can be stopped; what it matched stays.
    m_stopMatch = new QPushButton(QStringLiteral("Stop"), card);
    m_stopMatch->setObjectName(QStringLiteral("stopMatchButton"));
    m_stopMatch->setCursor(Qt::PointingHandCursor);
    m_stopMatch->setToolTip(QStringLiteral("Stop matching; the matches found so far are kept"));
    m_stopMatch->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: white; border: 1px solid #D1D5DB; border-radius: 18px;"
                                              " padding: 8px 16px; font-size: 14px; }"));
    m_stopMatch->hide();
    connect(m_stopMatch, &QPushButton::clicked, m_screen, &ExploreInvestorsScreenViewModel::stopMatching);
    row->addWidget(m_stopMatch);
    row->addSpacing(8);

    auto *glass = new QLabel(card);
    glass->setPixmap(Icons::pixmap(QStringLiteral("magnifyingglass"), QSize(16, 16), Palette::steelGray(), devicePixelRatioF()));
    row->addWidget(glass);
    m_search = new QLineEdit(card);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search by name, role, organization..."));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #111827; font-size: 14px; }"));
    // The model may have restored a query with its saved filters, so the field starts with that
    // text.
    m_search->setText(m_screen->model().searchQuery());
    // textEdited fires for the user's edits alone. With textChanged, the setText in refresh would
    // come back as a new query and schedule another reload.
    connect(m_search, &QLineEdit::textEdited, m_screen, &ExploreInvestorsScreenViewModel::setSearchQuery);
    row->addWidget(m_search, 1);
    m_clearSearch = new QPushButton(card);
    m_clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearch->setFlat(true);
    m_clearSearch->setIcon(Icons::named(QStringLiteral("xmark.circle.fill"), Palette::steelGray()));
    m_clearSearch->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_clearSearch, &QPushButton::clicked, m_screen, &ExploreInvestorsScreenViewModel::clearSearch);
    row->addWidget(m_clearSearch);

    outer->addWidget(card);
    m_matchNote = TextStyle::label(QString(), 13, QFont::Normal, Palette::steelGray(), holder);
    m_matchNote->setObjectName(QStringLiteral("matchNote"));
    KeptClear::mark(m_matchNote);
    m_matchNote->setWordWrap(true);
    // Stays hidden while it has no text, so that it takes no room under the card; showMatchNote
    // shows it.
    m_matchNote->hide();
    outer->addWidget(m_matchNote);
    return holder;
}

// Runs alone for each finished analysis, so a long match updates its count without a whole
// refresh. Within refresh it must follow the switch between icon and spinner, since the measured
// width depends on which of them is visible.
void ExploreInvestorsView::refreshMatchCaption()
{
    m_matchCaption->setText(m_screen->matchCaption());
    // Measured once only the icon or the spinner is left in the label.
    m_matchButton->setMinimumSize(m_matchButton->layout()->sizeHint());
}

// Changes the label only and leaves the model's own note as it is. That lets refresh clear the
// line, and the questionnaire write to it, without a matchNoteChanged round trip.
void ExploreInvestorsView::showMatchNote(const QString &note)
{
    m_matchNote->setText(note);
    m_matchNote->setVisible(!note.isEmpty());
}

// Page 1 of the table area. The message label starts empty and is filled by refresh from the
// model's error.
QWidget *ExploreInvestorsView::buildErrorPanel()
{
    auto *area = new QWidget(m_tableArea);
    area->setObjectName(QStringLiteral("loadErrorArea"));
    area->setAutoFillBackground(true);
    QPalette white = area->palette();
    white.setColor(QPalette::Window, Palette::pureWhite());
    area->setPalette(white);
    auto *centre = new QVBoxLayout(area);
    auto *panel = new QWidget(area);
    panel->setObjectName(QStringLiteral("loadErrorPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    auto *symbol = new QLabel(panel);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle"), QSize(34, 34), Palette::accentOrange(), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    auto *title = TextStyle::label(QStringLiteral("Error loading investors"), 17, QFont::DemiBold, Palette::inkBlack(), panel);
    title->setAlignment(Qt::AlignCenter);
    m_errorText = TextStyle::label(QString(), 15, QFont::Normal, Palette::steelGray(), panel);
    m_errorText->setObjectName(QStringLiteral("loadErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    TextStyle::holdWrappedText(m_errorText, 420);
    auto *retry = new PillButton(QStringLiteral("Retry"), PillButton::retry(), panel);
    retry->setObjectName(QStringLiteral("retryButton"));
    // Retry only asks for a reload; the panel gives way to the table when a later refresh finds
    // that the form is no longer Error.
    connect(retry, &QPushButton::clicked, m_screen, &ExploreInvestorsScreenViewModel::reload);
    column->addWidget(symbol);
    column->addWidget(title);
    column->addWidget(m_errorText);
    column->addWidget(retry, 0, Qt::AlignCenter);
    // Equal stretches above and below keep the panel in the vertical middle of the page.
    centre->addStretch(1);
    centre->addWidget(panel, 0, Qt::AlignCenter);
    centre->addStretch(1);
    return area;
}

// Ties the questionnaire and the filter warning to flags of the screen model in both directions: a
// flag opens or closes the widget, and a widget closed by the user resets its flag.
void ExploreInvestorsView::bindSheets()
{
    m_questionsSheet = new SheetPresenter(QString(), this, [this] {
        // The press that opened the questionnaire matched nothing: the founder is told the next one will.
        auto *sheet = new ProfileQuestionsView([this] {
            // Written straight to the label, as no match run has ended that could supply this
            // note.
            showMatchNote(QStringLiteral("Your profile is saved. Press \"Find Matches\" to match investors with your company."));
        });
        // The questionnaire closes its presenter, not the flag; presentedChanged then passes the
        // new state on to the screen model.
        connect(sheet, &ProfileQuestionsView::dismissRequested, m_questionsSheet, [this] { m_questionsSheet->setPresented(false); });
        return sheet;
    });
    m_questionsSheet->setCardOverWindow(true);
    connect(m_questionsSheet, &SheetPresenter::presentedChanged, m_screen, &ExploreInvestorsScreenViewModel::setShowProfileQuestions);
    connect(m_screen, &ExploreInvestorsScreenViewModel::showProfileQuestionsChanged, this, [this] {
        // A change that began in the sheet arrives here with both sides already equal and goes no
        // further; only a flag changed by the model moves the sheet.
        if (m_screen->showProfileQuestions() != m_questionsSheet->isPresented())
            m_questionsSheet->setPresented(m_screen->showProfileQuestions());
    });

    m_filterWarning = new FilterRequirementWarningView(this);
    connect(m_filterWarning, &OverlayHost::isPresentedChanged, m_screen, &ExploreInvestorsScreenViewModel::setShowFilterRequirementWarning);
    connect(m_screen, &ExploreInvestorsScreenViewModel::showFilterRequirementWarningChanged, this,
            [this] { m_filterWarning->setPresented(m_screen->showFilterRequirementWarning()); });
}

// Draws the whole state again from the model, except for the bulk-add panel, the sheets and the
// table's contents. It can be called any number of times, so nothing in it may assume that
// something has changed.
void ExploreInvestorsView::refresh()
{
    const bool error = m_screen->tableForm() == ExploreInvestorsScreenViewModel::TableForm::Error;
    // Looks at the page still showing, so the update check runs on entering the error form and not
    // at each refresh during it. It has to come before the page is switched below.
    if (error && m_tableArea->currentIndex() != 1)
        UpdateManager::shared().checkForUpdates(true);
    m_tableArea->setCurrentIndex(error ? 1 : 0);
    m_errorText->setText(m_screen->model().error().value_or(QString()));
    TextStyle::holdWrappedText(m_errorText, 420);

    const bool running = m_screen->isMatchRunning();
    // A new run wipes the note about the previous one.
    if (running)
        showMatchNote(QString());
    m_matchIcon->setVisible(!running);
    m_matchSpinner->setVisible(running);
    refreshMatchCaption();
    m_stopMatch->setVisible(running);
    m_stopMatch->setEnabled(m_screen->canStopMatch());
    // Three cases: running and stoppable reads "Stop", enabled; running but already stopped reads
    // "Stopping...", disabled; idle goes back to "Stop" while hidden, ready for the next run.
    m_stopMatch->setText(m_screen->canStopMatch() || !running ? QStringLiteral("Stop") : QStringLiteral("Stopping..."));
    // The idle button swells softly to invite a press; a running match holds it still.
    m_matchPulse->setPulsing(!running);
    m_matchButton->setEnabled(m_screen->isMatchEnabled());
    // The fill is 70 percent strong during a run and solid otherwise; the alpha again needs the
    // HexArgb form.
    m_matchButton->setStyleSheet(QStringLiteral("#matchButton { background: %1; border: none; border-radius: 18px; }")
                                     .arg(Palette::withOpacity(Palette::accentOrange(), running ? 0.7 : 1.0).name(QColor::HexArgb)));

    // Compared first because setText moves the cursor to the end and drops selection and undo
    // history, which would disturb someone typing in the middle of the text.
    if (m_search->text() != m_screen->model().searchQuery())
        m_search->setText(m_screen->model().searchQuery());
    m_clearSearch->setVisible(!m_screen->model().searchQuery().isEmpty());
}

// Opening builds a new panel over the shown layer and closing discards it, so no state of a panel
// carries over to the next opening.
void ExploreInvestorsView::refreshBulkAdd()
{
    const bool shown = m_screen->showAddBulkPopover();
    if (!shown) {
        m_bulkAddLayer->hide();
        // Deletion waits for the event loop, since the close may come from the panel's own
        // closeRequested signal. The member is emptied at once, so a resize in between leaves the
        // dying panel alone.
        if (m_bulkAddPanel)
            m_bulkAddPanel->deleteLater();
        m_bulkAddPanel = nullptr;
        return;
    }
    m_bulkAddLayer->setGeometry(rect());
    m_bulkAddLayer->show();
    m_bulkAddLayer->raise();
    auto *panel = new AddBulkPopover(&m_screen->model(), this);
    // Closing by the panel and by a click on the layer both go through the flag, so the two
    // widgets disappear by the same path.
    connect(panel, &AddBulkPopover::closeRequested, m_screen, [this] { m_screen->setShowAddBulkPopover(false); });
    m_bulkAddPanel = panel;
    // Needs m_bulkAddPanel to be set already, as it places whatever that member points to.
    placeBulkAddPanel();
    panel->show();
    // Raised after the layer, or the dimming would cover the panel and take its clicks.
    panel->raise();
}

void ExploreInvestorsView::placeBulkAddPanel()
{
    if (!m_bulkAddPanel)
        return;
    // Centred under the bulk-add button, 10 points below it.
    QWidget *button = m_table->addBulkButton();
    // The button lies deeper in the table, so its corner is translated into this view's
    // coordinates, in which the panel is placed.
    const QRect anchor(button->mapTo(this, QPoint(0, 0)), button->size());
    const QSize size = m_bulkAddPanel->sizeHint();
    // Keeps the panel inside the view. With a view 1000 wide, a panel of 400 and a button centred
    // at 900, the wish is 700 and the result 600. The inner max covers a view narrower than the
    // panel: std::clamp needs an upper bound that is not below the lower one.
    const int left = std::clamp(anchor.center().x() - size.width() / 2, 0, std::max(0, width() - size.width()));
    m_bulkAddPanel->setGeometry(left, anchor.bottom() + 10, size.width(), size.height());
}

// Each change of the selection discards the open sheet and builds a new one, so choosing another
// investor never reuses the old widget.
void ExploreInvestorsView::refreshDetailSheet()
{
    const std::optional<AngelInvestor> &investor = m_screen->selectedInvestor();
    if (m_detailSheet) {
        // Deferred because the dismissal may come from the sheet itself, whose code is then still
        // running.
        m_detailSheet->deleteLater();
        m_detailSheet.clear();
    }
    if (!investor)
        return;
    // The sheet keeps this callback, so it holds a guarded pointer that turns null when the screen
    // model is destroyed, and the call then does nothing.
    QPointer<ExploreInvestorsScreenViewModel> screen = m_screen;
    m_detailSheet = new AngelInvestorDetailView(*investor, [screen] {
        if (screen)
            screen->clearSelectedInvestor();
    }, m_screen->model().context().session, this);
    connect(m_detailSheet, &AngelInvestorDetailView::dismissRequested, m_screen, &ExploreInvestorsScreenViewModel::clearSelectedInvestor);
    m_detailSheet->setGeometry(rect());
    m_detailSheet->show();
    m_detailSheet->raise();
}

void ExploreInvestorsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_presence decides whether a show event counts as an appearance, so the screen model does
    // not hear of those it turns down.
    if (m_presence.appears(event))
        m_screen->screenAppeared();
}

void ExploreInvestorsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_presence.disappears(event))
        m_screen->screenDisappeared();
}

// The floating widgets are in no layout and would keep their old geometry. The layer is resized
// even while hidden, and placeBulkAddPanel returns at once when no panel is open.
void ExploreInvestorsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bulkAddLayer->setGeometry(rect());
    placeBulkAddPanel();
    if (m_detailSheet)
        m_detailSheet->setGeometry(rect());
}
