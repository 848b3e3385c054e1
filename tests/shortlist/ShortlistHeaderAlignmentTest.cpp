// The shortlist's header row and its rows stand on one set of column rectangles: each header's
// title starts where its column's cells start and is as wide as they are.
#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableScoreFilterHeader.h"
#include "features/shortlist/ShortlistColumns.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

// Collects the header widgets by object name, type or title text, pairs each with its column, and
// compares its position and width with the rectangle the rows use.
TEST(ShortlistHeaderAlignmentTest, EveryHeaderStandsOnItsColumnsCellRectangle)
{
    InvestorTableHeaderRow header(nullptr);
    // Qt applies pending layout and resizing on show, so the geometry is read after it.
    header.show();
    // The row starts at x 0, so its cell positions compare directly with the widgets' own.
    const QRect row(0, 0, ShortlistColumns::columns().rowWidth(), header.height());
    EXPECT_EQ(header.width(), row.width());

    const std::pair<ShortlistColumns::Column, QString> titled[] = {
        {ShortlistColumns::Contact, QStringLiteral("CONTACT? YES/NO")}, {ShortlistColumns::Profile, QStringLiteral("PROFILE")},
        {ShortlistColumns::Headline, QStringLiteral("HEADLINE")},       {ShortlistColumns::Location, QStringLiteral("LOCATION")},
        {ShortlistColumns::Reason, QStringLiteral("REASON TO CONTACT")}, {ShortlistColumns::Summary, QStringLiteral("SUMMARY")},
    };
    QList<QPair<QWidget *, ShortlistColumns::Column>> headers{{header.findChild<QToolButton *>(QStringLiteral("selectionMenuButton")), ShortlistColumns::Selection},
                                                               {header.findChild<InvestorTableScoreFilterHeader *>(), ShortlistColumns::Fit}};
    for (const auto &[column, title] : titled) {
        for (QLabel *label : header.findChildren<QLabel *>()) {
            if (label->text() == title)
                headers.append({label, column});
        }
    }
    // Two widgets looked up directly and six titles make 8. A title that is missing or appears
    // twice changes the count.
    ASSERT_EQ(headers.size(), 8);
    for (const auto &[widget, column] : headers) {
        SCOPED_TRACE(int(column));
        // A failed findChild stays in the list as null and is caught here.
        ASSERT_NE(widget, nullptr);
        const QRect cell = ShortlistColumns::columns().cellRect(row, column);
        EXPECT_EQ(widget->x(), cell.x());
        EXPECT_EQ(widget->width(), cell.width());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Equal widths alone would still pass with a title too long for its column, so the
            // label's wanted width is checked too.
            EXPECT_LE(label->sizeHint().width(), cell.width()) << label->text().toStdString() << " fits its column";
        }
    }
}
