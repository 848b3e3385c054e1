#include "ScreenAudit.h"

#include "ui/TableColumnMark.h"
#include "ui/TableColumns.h"
#include "ui/TableHeaderLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// A widget that paints one text into a rectangle of its own, as item delegates do, under a clip
// of its own when given one.
class PaintedText : public QWidget
{
public:
    PaintedText(const QString &text, const QRect &box, std::optional<QRect> clip = std::nullopt)
        : m_text(text)
        , m_box(box)
        , m_clip(clip)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_clip)
            painter.setClipRect(*m_clip);
        painter.drawText(m_box, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    QRect m_box;
    std::optional<QRect> m_clip;
};

QWidget *holderWith(const std::function<void(QWidget *)> &fill)
{
    auto *holder = new QWidget;
    holder->resize(400, 200);
    fill(holder);
    holder->show();
    return holder;
}

QLabel *placedLabel(QWidget *holder, const QString &text, const QRect &geometry, bool wrap = false)
{
    auto *label = new QLabel(text, holder);
    label->setWordWrap(wrap);
    label->setGeometry(geometry);
    return label;
}

struct AuditCase
{
    const char *name;
    std::function<QWidget *()> screen;
    // Empty when the screen reads cleanly.
    QString fault;
};

TEST(ScreenAuditTest, ReportsEachWayATextFailsToReadAndNothingOnACleanScreen)
{
    const QString sentence = QStringLiteral("Your profile details help us identify investors for your venture");
    const std::vector<AuditCase> cases{
        {"a label that holds its text", [] { return holderWith([](QWidget *h) { placedLabel(h, QStringLiteral("Find Matches"), {10, 10, 200, 30}); }); }, {}},
        {"a wrapped label as tall as its lines",
         [&] { return holderWith([&](QWidget *h) { placedLabel(h, sentence, {10, 10, 200, 120}, true); }); }, {}},
        {"emoji of the answer's lines",
         [] { return holderWith([](QWidget *h) { placedLabel(h, QStringLiteral("🤖 Answered by"), {10, 10, 300, 40}); }); }, {}},
        {"a label narrower than its text",
         [] { return holderWith([](QWidget *h) { placedLabel(h, QStringLiteral("No outreach campaign yet"), {10, 10, 60, 30}); }); },
         QStringLiteral("text needs")},
        {"a wrapped label squashed below its lines",
         [&] { return holderWith([&](QWidget *h) { placedLabel(h, sentence, {10, 10, 200, 12}, true); }); },
         QStringLiteral("wrapped text needs")},
        {"a label hanging out of the card that holds it",
         [] {
             return holderWith([](QWidget *h) {
                 auto *card = new QWidget(h);
                 card->setObjectName(QStringLiteral("card"));
                 card->setGeometry(0, 0, 300, 30);
                 placedLabel(card, QStringLiteral("YOUR THOUGHTS"), {10, 15, 200, 30});
             });
         },
         QStringLiteral("cut by QWidget#card")},
        {"a label at the edge of a page that scrolls, inside a card",
         [] {
             return holderWith([](QWidget *h) {
                 auto *scroll = new QScrollArea(h);
                 scroll->setGeometry(0, 0, 400, 200);
                 auto *page = new QWidget;
                 page->resize(380, 400);
                 placedLabel(page, QStringLiteral("Further down the page"), {10, 190, 200, 30});
                 scroll->setWidget(page);
             });
         },
         {}},
        {"a painted text wider than its cell",
         [] {
             auto *painted = new PaintedText(QStringLiteral("Summary unavailable for this investor"), {10, 10, 60, 20});
             painted->resize(400, 100);
             painted->show();
             return static_cast<QWidget *>(painted);
         },
         QStringLiteral("painted text cut at its right edge")},
        {"a painted text under a clip that shows nothing of it, as an effect's measuring pass paints",
         [] {
             auto *painted = new PaintedText(QStringLiteral("LinkedIn Profile URL Required"), {-1, 10, 300, 20}, QRect());
             painted->resize(400, 100);
             painted->show();
             return static_cast<QWidget *>(painted);
         },
         {}},
        {"a character no font has",
         [] { return holderWith([](QWidget *h) { placedLabel(h, QStringLiteral("Sources \U0010FFFD"), {10, 10, 300, 40}); }); },
         QStringLiteral("no font draws")},
    };
    for (const AuditCase &entry : cases) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QWidget> screen(entry.screen());
        const QStringList faults = screens::readingFaults(screen.get());
        if (entry.fault.isEmpty()) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_FALSE(faults.isEmpty());
            EXPECT_TRUE(faults.first().contains(entry.fault)) << faults.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// Each case's table faults: none, or among them the one expected.
void expectTableFaults(const std::vector<AuditCase> &cases)
{
    for (const AuditCase &entry : cases) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QWidget> screen(entry.screen());
        const QStringList faults = screens::readingFaults(screen.get()).filter(QStringLiteral("table "));
        if (entry.fault.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(faults.contains(entry.fault)) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A header row of labels laid on one set of columns over a list whose painted rows stand on
// another (or on the same), as a table's header and delegate rows do.
QWidget *tableOf(const TableColumns &headerColumns, int headerShift, const TableColumns &cellColumns, const QStringList &rows)
{
    return holderWith([&](QWidget *holder) {
        auto *header = new QWidget(holder);
        auto *row = new QHBoxLayout(header);
        TableHeaderLayout onColumns(row, headerColumns, QStringLiteral("people"));
        for (int column = 0; column < headerColumns.count(); ++column)
            onColumns.place(column, new QLabel(QStringLiteral("C%1").arg(column), header));
        onColumns.finish();
        header->setGeometry(headerShift, 0, headerColumns.rowWidth(), 30);
        auto *list = new QListView(holder);
        list->setFrameShape(QFrame::NoFrame);
        list->setModel(new QStringListModel(rows, list));
        list->setGeometry(0, 40, 400, 150);
        TableColumnMark::markRows(list, QStringLiteral("people"), [cellColumns](const QRect &item) { return cellColumns.cellRects(item); });
    });
}

TEST(ScreenAuditTest, ReportsAHeaderThatDoesNotStandOverItsColumnOfCells)
{
    const TableColumns three({100, 100, 100}, 10, 8, 8);
    const QStringList rows{QStringLiteral("Ada"), QStringLiteral("Bo")};
    const std::vector<AuditCase> cases{
        {"header and rows on one set of columns", [&] { return tableOf(three, 0, three, rows); }, {}},
        {"a table with no rows yet", [&] { return tableOf(three, 12, three, {}); }, {}},
        {"a header row moved off its cells", [&] { return tableOf(three, 12, three, rows); },
         QStringLiteral("table people, column 0: header at x=20, its cells at x=8")},
        {"rows drawn with other widths", [&] { return tableOf(three, 0, TableColumns({80, 120, 100}, 10, 8, 8), rows); },
         QStringLiteral("table people, column 1: header at x=118, its cells at x=98")},
        {"a column of cells without a header", [&] { return tableOf(three, 0, TableColumns({100, 100, 100, 40}, 10, 8, 8), rows); },
         QStringLiteral("table people, column 3: cells at x=338 have no header")},
    };
    expectTableFaults(cases);
}

// A placeholder row that marks the cells of its columns and paints one grey bar in each,
// `barShift` pixels right of the cell's left edge and `barWidth` long.
class PlaceholderRow : public QWidget
{
public:
    PlaceholderRow(TableColumns columns, int barShift, int barWidth)
        : m_columns(std::move(columns))
        , m_barShift(barShift)
        , m_barWidth(barWidth)
    {
        setMinimumWidth(m_columns.rowWidth());
        TableColumnMark::markPainted(this, QStringLiteral("people"), TableColumnMark::Part::Cells, [this] { return m_columns.cellRects(rect()); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::lightGray);
        // The row's frame covers every cell and is the row's own.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        for (const QRect &cell : m_columns.cellRects(rect()))
            painter.drawRoundedRect(QRectF(cell.left() + m_barShift, cell.center().y() - 6, m_barWidth, 12), 4, 4);
    }

private:
    TableColumns m_columns;
    int m_barShift;
    int m_barWidth;
};

// A window of the given width: a header on the columns over a list that scrolls, whose rows are
// placeholder rows.
QWidget *placeholderTable(int windowWidth, const TableColumns &columns, int barShift, int barWidth)
{
    auto *window = new QWidget;
    window->resize(windowWidth, 300);
    auto *header = new QWidget(window);
    auto *row = new QHBoxLayout(header);
    TableHeaderLayout onColumns(row, columns, QStringLiteral("people"));
    for (int column = 0; column < columns.count(); ++column)
        onColumns.place(column, new QLabel(QStringLiteral("C%1").arg(column), header));
    onColumns.finish();
    header->setGeometry(0, 0, columns.rowWidth(), 30);
    auto *scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setGeometry(0, 40, windowWidth, 200);
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    for (int line = 0; line < 3; ++line) {
        auto *placeholder = new PlaceholderRow(columns, barShift, barWidth);
        placeholder->setFixedHeight(40);
        column->addWidget(placeholder);
    }
    scroll->setWidget(rows);
    window->show();
    return window;
}

TEST(ScreenAuditTest, ReportsPlaceholderBarsOffTheirColumnsAndRowsWiderThanACommonWindow)
{
    const TableColumns fitting({300, 300, 300, 300}, 20, 12, 12);
    const TableColumns wide({400, 400, 400, 400}, 20, 12, 12);
    const std::vector<AuditCase> cases{
        {"bars in their cells, a row that fits the window", [&] { return placeholderTable(1440, fitting, 0, 120); }, {}},
        {"bars centred in cells as wide as them", [&] { return placeholderTable(1440, fitting, 0, 300); }, {}},
        {"bars standing left of their columns", [&] { return placeholderTable(1440, fitting, -60, 120); },
         QStringLiteral("table people: a shape painted at x=0..72 stands in no column")},
        {"bars running past the end of their cells", [&] { return placeholderTable(1440, fitting, 250, 120); },
         QStringLiteral("table people: a shape painted at x=262..382 stands in no column")},
        {"rows wider than a 1440-pixel window", [&] { return placeholderTable(1440, wide, 0, 120); },
         QStringLiteral("table people: its rows are wider than the 1440 px window, the last column ends at x=1672 of 1426")},
        {"the same rows in a narrower window, which scrolls sideways", [&] { return placeholderTable(1200, wide, 0, 120); }, {}},
    };
    expectTableFaults(cases);
}

} // namespace
