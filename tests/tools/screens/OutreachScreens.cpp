// The outreach board: the empty board, a card carried across it, the board during a cold run,
// the warm-introduction popup with its mutual connections, and the fit badges in every band.
#include "ScreenGallery.h"

#include "app/MainWindow.h"
#include "features/outreach/BoardCardList.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/KanbanColumn.h"
#include "features/outreach/WarmIntroSummaryPopupView.h"
#include "features/outreach/WarmIntroSummaryViewModel.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "support/StoppedBackend.h"
#include "ui/InvestorScoreView.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// One investor of the filled board, kept as plain C strings until storeOutreachScreenRows turns
// the entry into a JSON row with QString::fromUtf8. Each of the five fields goes into the row, and
// the name is used twice.
struct OutreachScreenInvestor
{
    // Also the source of the profile address, so two entries with the same name would share one
    // address.
    const char *name;
    const char *position;
    const char *location;
    // Stored under "contacted", while the next field goes under "outreach_status". The two can
    // differ: Clara Wexford has "Contacted" here and "connection request sent" there.
    const char *column;
    const char *outreach;
};

// Three investors have "ToBeContacted", two "Contacted" and one each of the other five values.
// saveBoardDrag needs at least one card in the first column, and the refused-move message names
// Maren Holt, so changing those entries affects more than the table.
const OutreachScreenInvestor outreachScreenInvestors[] = {
    {"Maren Holt", "Partner at Northwind Ventures", "Berlin, Germany", "ToBeContacted", "not contacted"},
    {"Tobias Quent", "Angel investor, ex-CTO at Brightloop", "Lisbon, Portugal", "ToBeContacted", "Not_contacted"},
    {"Elena Sorvik", "Managing Director, Fjord Capital", "Oslo, Norway", "ToBeContacted", "connection request sent"},
    {"Ravi Andersen", "Principal at Lumen Seed", "London, United Kingdom", "Contacted", "Contacted"},
    {"Clara Wexford", "General Partner, Halcyon Fund", "Paris, France", "Contacted", "connection request sent"},
    {"Jonas Brekke", "Venture Partner at Polar Labs", "Stockholm, Sweden", "Next Step Call", "Next Step Call"},
    {"Ines Amaral", "Angel investor", "Porto, Portugal", "Pitched", "Pitched"},
    {"Felix Ortmann", "Partner, Kestrel Growth", "Munich, Germany", "Diligence", "Diligence"},
    {"Sofia Lindqvist", "Founder, Lindqvist Angels", "Helsinki, Finland", "Won", "Won"},
    {"Marco Vitale", "Investment Manager, Aurora VC", "Milan, Italy", "Lost", "Lost"},
};

// Name, position and profile address, read by index in storeOutreachScreenRows. Hanna Berg has an
// empty position, which puts a connection without one among the four.
const char *const outreachScreenMutuals[][3] = {
    {"Anna Kessler", "Head of Product at Brightloop", "https://www.linkedin.com/in/anna-kessler"},
    {"David Moreau", "Founder & CEO, Tallwood", "https://www.linkedin.com/in/david-moreau"},
    {"Hanna Berg", "", "https://www.linkedin.com/in/hanna-berg"},
    {"Lukas Meier", "Operating Partner, Northwind Ventures", "https://www.linkedin.com/in/lukas-meier"},
};

// Writes the investors and their mutual connections for one user and yields true only when both
// inserts succeeded. The user id is taken by value because the coroutine suspends at each
// co_await, and a reference could outlive the caller's temporary string.
QCoro::Task<bool> storeOutreachScreenRows(QString userId)
{
    QJsonArray mutuals;
    QJsonArray mutualIds;
    for (const auto &mutual : outreachScreenMutuals) {
        // The same new id goes into the connection's own row and into mutualIds, which every
        // investor row then carries as "warm_connections_all". That shared id is what ties the two
        // tables together, so it has to be made once per connection and used in both places.
        const QString id = UuidText::lower(UuidText::random());
        mutualIds.append(id);
        // The size is read before the append, so it runs 0, 1, 2, 3 over the loop and "contact" is
        // true for the second connection alone, David Moreau. All four name Maren Holt's address
        // as the one they were extracted from, which has to match the address built from her name
        // in the investor rows.
        mutuals.append(QJsonObject{{QStringLiteral("user_id"), userId},
                                   {QStringLiteral("profile_id"), id},
                                   {QStringLiteral("name"), QString::fromUtf8(mutual[0])},
                                   {QStringLiteral("position"), QString::fromUtf8(mutual[1])},
                                   {QStringLiteral("profile_url"), QString::fromUtf8(mutual[2])},
                                   {QStringLiteral("extracted_by_url"), QStringLiteral("https://www.linkedin.com/in/maren-holt")},
                                   {QStringLiteral("contact"), mutuals.size() == 1}});
    }
    QJsonArray rows;
    for (const OutreachScreenInvestor &investor : outreachScreenInvestors) {
        const QString name = QString::fromUtf8(investor.name);
        // The address is the name in lower case with hyphens for spaces: "Clara Wexford" ends in
        // "clara-wexford". Every row is stored unarchived, since archiving is how
        // archiveEarlierScreenRows clears the board.
        rows.append(QJsonObject{{QStringLiteral("user_id"), userId},
                                {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("current_position"), QString::fromUtf8(investor.position)},
                                {QStringLiteral("location"), QString::fromUtf8(investor.location)},
                                {QStringLiteral("contacted"), QString::fromUtf8(investor.column)},
                                {QStringLiteral("outreach_status"), QString::fromUtf8(investor.outreach)},
                                {QStringLiteral("contact"), true},
                                {QStringLiteral("archived"), false},
                                {QStringLiteral("warm_connections_all"), mutualIds}});
    }
    BackendClient *client = AuthService::shared().supabase();
    // Both inserts are attempted one after the other, and their results are checked only at the
    // end. A failure of the first therefore does not stop the second.
    const auto profiles = co_await client->from(QStringLiteral("linkedin_profiles")).insert(rows).execute();
    const auto connections = co_await client->from(QStringLiteral("mutual_connections")).insert(mutuals).execute();
    co_return profiles.ok() && connections.ok();
}

// Earlier groups leave investors of their own on the founder's list; the board starts clear of them.
QCoro::Task<bool> archiveEarlierScreenRows(QString userId)
{
    // The only filter is the user id, so every row of this user is archived, including those an
    // earlier call of storeOutreachScreenRows left. Only success matters here, hence no rows are
    // asked back.
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.update(QJsonObject{{QStringLiteral("archived"), true}}).eq(QStringLiteral("user_id"), userId).returningNothing();
    const auto archived = co_await query.execute();
    co_return archived.ok();
}

// A card carried from "To Be Contacted" over "Next Step Call": its picture under the pointer and
// the marker in the column below; Escape puts it back.
bool saveBoardDrag(InvestorOutreachView &board, const QDir &folder)
{
    // Columns are picked by position: 0 is where the card starts, 1 the one whose title is
    // crossed, 2 the one it is carried over. A change in the order of the board's columns changes
    // what these pictures show. The board must be shown and loaded first, as the press point comes
    // from the first card's drawn rectangle.
    const QList<KanbanColumn *> columns = board.findChildren<KanbanColumn *>();
    QWidget *viewport = columns.at(0)->list()->viewport();
    // Every mouse event goes to the viewport of the first column, even when the point lies over
    // another one, just as Qt keeps sending moves to the widget where the button went down.
    // sendEvent delivers before it returns, so the event can live on the stack.
    const auto send = [viewport](QEvent::Type type, const QPoint &point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    BoardCardList *source = columns.at(0)->list();
    const QPoint press = source->visualRect(source->model()->index(0, 0)).center();
    send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    const QWidget *target = columns.at(2)->list()->viewport();
    // The point (150, 40) belongs to the target column, so it goes through global coordinates into
    // those of the source viewport, where it falls outside its bounds. The picture is taken with
    // the button still held.
    send(QEvent::MouseMove, viewport->mapFromGlobal(target->mapToGlobal(QPoint(150, 40))), Qt::LeftButton);
    bool saved = screens::save(&board, folder, QStringLiteral("outreach-board-dragging.png"));
    // The same drag goes on over the header of the second column, which is not part of its list,
    // to show what the board marks there.
    QWidget *title = columns.at(1)->header();
    send(QEvent::MouseMove, viewport->mapFromGlobal(title->mapToGlobal(title->rect().center())), Qt::LeftButton);
    saved = screens::save(&board, folder, QStringLiteral("outreach-board-dragging-over-title.png")) && saved;
    // Escape goes to the board and comes before the release. In the opposite order the release
    // would be a drop on the board rather than the end of a cancelled drag.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&board, &escape);
    send(QEvent::MouseButtonRelease, press, Qt::NoButton);
    return saved;
}

// The order matters: earlier rows are archived, the empty board is drawn, and only then are the
// investors stored and the filled board loaded. Without a signed-in user, or when archiving or
// storing fails, it gives up with false.
bool renderOutreachBoard(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user || !screens::awaited(archiveEarlierScreenRows(user->id.toLower())))
        return false;
    auto *emptyBoard = new InvestorOutreachView;
    emptyBoard->resize(1240, 820);
    emptyBoard->show();
    screens::awaited(emptyBoard->viewModel()->loadInvestors());
    bool saved = screens::save(emptyBoard, context.folder, QStringLiteral("outreach-board-empty.png"));
    delete emptyBoard;

    if (!screens::awaited(storeOutreachScreenRows(user->id.toLower())))
        return false;
    InvestorOutreachView board;
    board.resize(1440, 860);
    board.show();
    screens::awaited(board.viewModel()->loadInvestors());
    // The call stands left of "&& saved", here and below, so that a picture that failed earlier
    // does not keep the later ones from being drawn.
    saved = saveBoardDrag(board, context.folder) && saved;
    // The message is set straight on the model without any move being tried, and cleared after the
    // picture so that it does not show in the following ones.
    board.viewModel()->setMoveFailure(QStringLiteral("“Maren Holt” was not moved to Contacted: the change could not be saved (Could not connect to the "
                                                     "server). The card stays in To Be Contacted; drag it again once the connection is back."));
    saved = screens::save(&board, context.folder, QStringLiteral("outreach-board-move-refused.png")) && saved;
    board.viewModel()->setMoveFailure({});
    board.viewModel()->prepareForOutreach(OutreachType::Cold);
    // The progress lives in the shared RunCenter, not in this board, so it is set there by hand.
    // resetProgressState follows the picture, before the board is switched to warm outreach.
    RunCenter::shared().outreachProgress().setEstimatedProgress(0.3);
    saved = screens::save(&board, context.folder, QStringLiteral("outreach-board-running.png")) && saved;
    board.viewModel()->resetProgressState();
    board.selectOutreachType(OutreachType::Warm);
    saved = screens::save(&board, context.folder, QStringLiteral("outreach-board-warm.png")) && saved;
    {
        // The board with its investors stored and the backend gone: the failure and its Retry.
        const StoppedBackend stopped;
        screens::awaited(board.viewModel()->loadInvestors());
        saved = screens::save(&board, context.folder, QStringLiteral("outreach-board-load-failed.png")) && saved;
    }
    // The backend is stopped only while the object in the block above lives. This load runs after
    // its destruction and replaces the failed state.
    screens::awaited(board.viewModel()->loadInvestors());

    // A model of its own: the board above would present the popup as a sheet as well.
    InvestorOutreachViewModel popupBoard;
    // The popup is declared after the model it points to, so it is destroyed first.
    WarmIntroSummaryPopupView popup(&popupBoard);
    popup.show();
    screens::awaited(popup.viewModel()->open());
    // The size is fitted only after open() has finished, when the popup has its content.
    popup.adjustSize();
    saved = screens::save(&popup, context.folder, QStringLiteral("outreach-warm-intro-popup.png")) && saved;
    return saved;
}

// Draws the same view in its two forms, chosen by the second constructor argument: false for the
// row of rings, true for the badges below, each 260 wide. The scores include 0 and 120 to cover
// the lower end and a value above 100.
bool renderFitBadges(screens::Context &context)
{
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette white = sheet.palette();
    white.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(white);
    auto *rows = new QVBoxLayout(&sheet);
    auto *rings = new QHBoxLayout;
    for (qint64 score : {95, 70, 50, 25, 5, 0, 120})
        rings->addWidget(new InvestorScoreView(score, false, &sheet));
    rows->addLayout(rings);
    for (qint64 score : {88, 72, 55, 30, 12, 120}) {
        auto *badge = new InvestorScoreView(score, true, &sheet);
        badge->setFixedWidth(260);
        rows->addWidget(badge);
    }
    sheet.resize(560, 560);
    sheet.show();
    return screens::save(&sheet, context.folder, QStringLiteral("outreach-fit-badges.png"));
}

// Nothing calls the render functions by name: these constants pass them to the gallery while
// static objects are constructed, so a new group needs its own entry here.
const screens::Registration outreachBoard(150, "outreach-board", renderOutreachBoard);
const screens::Registration fitBadges(151, "outreach-fit-badges", renderFitBadges);

} // namespace
