// One researched investor as a painted shortlist row: selection box, contact toggle, profile
// (photo, LinkedIn link, name, status tag), headline, location, fit (the score, or that there is
// none yet), reason and summary. Rows are painted by the table's delegate; this holds their layout, painting and
// the parts a click can hit. Expanding a row only makes it taller.
#pragma once

#include "models/Investor.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QUrl>

#include <optional>

class QPainter;

class InvestorRowView
{
public:
    static constexpr int verticalPadding = 14;
    static constexpr int photoSize = 56;
    static constexpr int linkIconSize = 18;
    static inline const QString inactiveHeadline = QStringLiteral("This investor is no longer active");
    static inline const QString notScoredText = QStringLiteral("Not scored yet");

    // NotScored also for people the founder imported with their own messages: nothing was fitted.
    enum class FitContent { Score, NotScored };

    enum class Hit { None, Selection, Contact, LinkedInLink, Expand, Select };

    // What the row shows besides the investor.
    struct State
    {
        bool selected = false;
        bool expanded = false;
        bool hovered = false;
        QImage photo;            // null: the placeholder symbol
        const QPixmap *score = nullptr; // the painted score badge when the fit shows a score
    };

    static QUrl profileImageURL(const Investor &investor);
    // The score as a whole percent, truncated; nothing for no score, 0 or less, or a value whose
    // hundredfold is not finite or does not fit an integer.
    static std::optional<qint64> scorePercent(std::optional<double> score);
    static FitContent fitContent(const Investor &investor);
    static bool isInactive(const Investor &investor);
    static QString reasonText(const Investor &investor);
    static QString summaryText(const Investor &investor);

    // The fonts a collapsed row is measured with, made once for a whole list: a font made anew
    // asks the font database under the lock that the window's painting takes too, so a long list
    // measured on a worker must not make them for every row.
    struct MeasureFonts
    {
        MeasureFonts();
        QFont rowText;
        QFont name;
        QFont inactiveName;
        QFont notScored;
        int statusTagHeight = 0;
    };

    static int height(const Investor &investor, bool expanded);
    // height() of the collapsed row, measured with these fonts.
    static int collapsedHeight(const Investor &investor, const MeasureFonts &fonts);
    static void paint(QPainter *painter, const QRect &row, const Investor &investor, const State &state);
    static Hit hitTest(const QRect &row, const Investor &investor, bool expanded, const QPoint &point);
    // Where the contact toggle's thumb is drawn.
    static QRect contactRect(const QRect &row);
    static QRect linkIconRect(const QRect &row, const Investor &investor);
};
