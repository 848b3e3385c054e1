/*
 * Builds the header row over the shortlist and keeps its selection box in step with the ticked
 * rows. The constructor places one widget per column, using the same column widths as the rows
 * below. Changes of investors, selection or shown rows lead to refresh(), which redraws the box,
 * while the menu is filled anew each time it opens. Ticking calls the view model directly; rerun
 * and delete only leave as signals for the screen to act on.
 */
#include "features/shortlist/InvestorTableHeaderRow.h"

#include "features/shortlist/InvestorTableScoreFilterHeader.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ShortlistColumns.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TableHeaderLayout.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// The selection menu's label: the all-ticked box and a small chevron.
QIcon selectionMenuIcon(bool allSelected)
{
    // The size equals the button's icon size, so nothing is scaled. Both parts are centred
    // vertically: (24 - 14) / 2 = 5 for the box and (24 - 8) / 2 = 8 for the chevron, with a gap
    // of 5 between them.
    QPixmap pixmap(32, 24);
    // Without this the pixels around the two symbols would be undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap(QRect(0, 5, 14, 14), Icons::pixmap(allSelected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                                          QSize(14, 14), Palette::steelGray()));
    painter.drawPixmap(QRect(19, 8, 8, 8), Icons::pixmap(QStringLiteral("chevron.down"), QSize(8, 8), Palette::steelGray()));
    return QIcon(pixmap);
}

} // namespace

// The view model may be null: the header is then built without connections and its menu button
// stays disabled.
InvestorTableHeaderRow::InvestorTableHeaderRow(InvestorTableViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_menuButton(new QToolButton(this))
    , m_menu(new QMenu(this))
    , m_scoreHeader(new InvestorTableScoreFilterHeader(viewModel, QStringLiteral("Investor Fit"), ShortlistColumns::columns().width(ShortlistColumns::Fit),
                                                       Qt::AlignLeading, this))
{
    setObjectName(QStringLiteral("shortlistHeaderRow"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::lightGray());
    setPalette(background);
    // The header is as wide as a painted row, so that its columns stand above theirs.
    setFixedWidth(ShortlistColumns::columns().rowWidth());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    TableHeaderLayout columns(row, ShortlistColumns::columns(), ShortlistColumns::tableName());

    m_menuButton->setObjectName(QStringLiteral("selectionMenuButton"));
    m_menuButton->setFixedHeight(24);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIconSize(QSize(32, 24));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    // The icon already draws a chevron, so the button's own menu arrow is hidden.
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    m_menuButton->setMenu(m_menu);
    m_menu->setObjectName(QStringLiteral("selectionMenu"));
    // The menu's counts and enabled state depend on the selection at that moment, so it is filled
    // just before it shows.
    connect(m_menu, &QMenu::aboutToShow, this, &InvestorTableHeaderRow::rebuildSelectionMenu);
    columns.place(ShortlistColumns::Selection, m_menuButton);

    const std::pair<ShortlistColumns::Column, QString> titles[] = {
        {ShortlistColumns::Contact, QStringLiteral("Contact? Yes/No")}, {ShortlistColumns::Profile, QStringLiteral("Profile")},
        {ShortlistColumns::Headline, QStringLiteral("Headline")},       {ShortlistColumns::Location, QStringLiteral("Location")},
        {ShortlistColumns::Reason, QStringLiteral("Reason to contact")}, {ShortlistColumns::Summary, QStringLiteral("Summary")},
    };
    // The titles are listed in column order. Fit is not among them because it has a filter header
    // instead of a plain label; it is placed just before Reason to keep its position.
    for (const auto &[column, title] : titles) {
        if (column == ShortlistColumns::Reason)
            columns.place(ShortlistColumns::Fit, m_scoreHeader);
        auto *label = TextStyle::label(title.toUpper(), 11, QFont::Normal, Palette::steelGray(), this);
        label->setAlignment(column == ShortlistColumns::Contact ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        columns.place(column, label);
    }
    columns.finish();
    if (m_viewModel) {
        connect(m_viewModel, &InvestorTableViewModel::investorsChanged, this, &InvestorTableHeaderRow::refresh);
        connect(m_viewModel, &InvestorTableViewModel::selectionChanged, this, &InvestorTableHeaderRow::refresh);
    }
    // Sets the first icon and enabled state, which otherwise would wait for the first signal.
    refresh();
}

// The button is enabled by whether the view model has investors at all, but the box is filled by
// whether the shown rows are all ticked, so under a filter the two look at different lists.
void InvestorTableHeaderRow::refresh()
{
    const bool hasInvestors = m_viewModel && !m_viewModel->investors().isEmpty();
    m_menuButton->setEnabled(hasInvestors);
    m_menuButton->setIcon(selectionMenuIcon(m_viewModel && m_viewModel->isAllSelected(m_shown)));
}

// The box depends on which rows are shown, so a new list needs a refresh even when no tick
// changed.
void InvestorTableHeaderRow::setShownInvestors(const QList<Investor> &shown)
{
    m_shown = shown;
    refresh();
}

// Clearing first keeps the entries from piling up with each opening. Select All and Deselect All
// are offered every time; the actions on ticked rows follow only when something is ticked.
void InvestorTableHeaderRow::rebuildSelectionMenu()
{
    m_menu->clear();
    if (!m_viewModel)
        return;
    QPointer<InvestorTableViewModel> model = m_viewModel;
    // The shown rows are read when the entry is chosen, not when the menu is built. The guarded
    // pointer covers a view model that is destroyed while the menu is open.
    m_menu->addAction(Icons::named(QStringLiteral("checkmark.circle")), QStringLiteral("Select All"), this, [this, model] {
        if (model)
            model->selectAll(m_shown);
    });
    m_menu->addAction(Icons::named(QStringLiteral("xmark.circle")), QStringLiteral("Deselect All"), this, [model] {
        if (model)
            model->deselectAll();
    });
    const qsizetype count = m_viewModel->selectedInvestors().size();
    if (count == 0)
        return;
    m_menu->addSeparator();
    // The entry is connected straight to the signal, so choosing it starts nothing in this class.
    QAction *rerun = m_menu->addAction(Icons::named(QStringLiteral("arrow.clockwise"), Palette::accentOrange()),
                                       QStringLiteral("Rerun Investor Research (%1)").arg(count), this, &InvestorTableHeaderRow::rerunRequested);
    // A run under way (here or on another screen) must end before another one starts.
    rerun->setEnabled(m_viewModel->canRerunResearch());
    m_menu->addAction(Icons::named(QStringLiteral("trash"), Palette::systemRed()), QStringLiteral("Delete Selected (%1)").arg(count), this,
                      &InvestorTableHeaderRow::deleteRequested);
}
