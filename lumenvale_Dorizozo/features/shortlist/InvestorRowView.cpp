/*
 * Measures, paints and hit-tests one investor row without a widget per row. Everything is computed
 * from the row rectangle, the investor and the expanded flag, so the three tasks agree only while
 * they use the same helpers for texts, fonts and block heights. A caller asks for the height
 * first, paints into a row of that height, and passes the same rectangle and flag to the hit test.
 * Inside its column each block is centred vertically, so its position depends on its own measured
 * height.
 */
#include "features/shortlist/InvestorRowView.h"

#include "features/shortlist/ContactStatusTag.h"
#include "features/shortlist/ExpandableText.h"
#include "features/shortlist/ShortlistColumns.h"
#include "models/InvestorPhoto.h"
#include "models/Palette.h"
#include "models/PersonName.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <climits>
#include <cmath>

namespace {

using ShortlistColumns::Column;

constexpr int investorRowNameSpacing = 6;
constexpr int investorRowProfileSpacing = 10;
constexpr int investorRowTextSize = 14;

// The weight counts for active investors alone; inactive ones get the plain size 14 font whatever
// weight is asked for.
QFont investorRowBodyFont(bool inactive, QFont::Weight weight = QFont::Normal)
{
    return inactive ? TextStyle::font(14) : TextStyle::font(13, weight);
}

QRect investorRowCell(const QRect &row, Column column)
{
    return ShortlistColumns::columns().cellRect(row, column)
        .adjusted(0, InvestorRowView::verticalPadding, 0, -InvestorRowView::verticalPadding);
}

int profileBlockHeight(const Investor &investor, const InvestorRowView::MeasureFonts &fonts)
{
    // The fonts come from the caller so that one MeasureFonts can serve the measuring of many
    // rows. Its name fonts are the ones paintProfile() draws with, so the measured line height
    // fits the painted name.
    const QFontMetrics name(InvestorRowView::isInactive(investor) ? fonts.inactiveName : fonts.name);
    const int nameLine = std::max(InvestorRowView::linkIconSize, name.height());
    return InvestorRowView::photoSize + investorRowProfileSpacing + nameLine + investorRowNameSpacing + fonts.statusTagHeight;
}

int headlineHeight(const Investor &investor, bool expanded)
{
    // The wrapping width is taken from the column, while paint() wraps to the width of the cell.
    // The two have to be equal, or the line count measured here differs from the one drawn.
    return ExpandableText::wrappedHeight(investor.displayHeadline, investorRowBodyFont(InvestorRowView::isInactive(investor)),
                                         ShortlistColumns::columns().width(Column::Headline), expanded ? 0 : 1);
}

int locationHeight(const Investor &investor, bool expanded)
{
    return ExpandableText::wrappedHeight(investor.displayLocation, TextStyle::font(14), ShortlistColumns::columns().width(Column::Location), expanded ? 0 : 1);
}

int fitHeight(const Investor &investor, const InvestorRowView::MeasureFonts &fonts)
{
    // The 60 is reserved as soon as a score exists, even if no score pixmap has been supplied yet,
    // so the row does not change height when one arrives.
    if (InvestorRowView::fitContent(investor) == InvestorRowView::FitContent::Score)
        return 60;
    return QFontMetrics(fonts.notScored).height();
}

// The top of content of this height centred in the cell.
int centredTop(const QRect &cell, int contentHeight)
{
    // Content of 60 in a cell of 100 starts 20 below the top. Content taller than the cell starts
    // at its top, since the negative offset is raised to 0, and runs over at the bottom only.
    return cell.top() + std::max(0, (cell.height() - contentHeight) / 2);
}

// Used by both paint() and hitTest(), which is what keeps the clickable chevron on top of the
// painted one. The text and the flag must be the same in both calls.
QRect expandableRect(const QRect &row, Column column, const QString &text, bool expanded)
{
    const QRect cell = investorRowCell(row, column);
    const int height = ExpandableText::height(text, cell.width(), expanded, investorRowTextSize);
    return QRect(cell.left(), centredTop(cell, height), cell.width(), height);
}

void paintProfile(QPainter *painter, const QRect &row, const Investor &investor, const InvestorRowView::State &state)
{
    const QRect cell = investorRowCell(row, Column::Profile);
    const int top = centredTop(cell, profileBlockHeight(investor, InvestorRowView::MeasureFonts()));
    const QRectF photo(cell.left(), top, InvestorRowView::photoSize, InvestorRowView::photoSize);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(photo);
    if (!state.photo.isNull()) {
        painter->setClipPath(circle);
        // The image is enlarged or shrunk until it covers the circle's square, keeping its
        // proportions: 200 by 100 becomes twice as wide as the square and exactly as high.
        // Centring it then lets the clip cut the same amount from both sides.
        const QSize scaled = state.photo.size().scaled(photo.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(photo.center().x() - scaled.width() / 2.0, photo.center().y() - scaled.height() / 2.0, scaled.width(), scaled.height());
        painter->drawImage(target, state.photo);
        // The ring drawn below lies on the edge of the circle, so the circular clip has to be off
        // by then or it would roughen the outline.
        painter->setClipping(false);
    } else {
        painter->drawPixmap(photo.toRect(), Icons::pixmap(QStringLiteral("person.circle.fill"), photo.size().toSize(),
                                                          Palette::withOpacity(Palette::coolGray(), 0.5), painter->device()->devicePixelRatioF()));
    }
    painter->setPen(QPen(Palette::withOpacity(Palette::coolGray(), 0.3), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(photo.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();

    const bool inactive = InvestorRowView::isInactive(investor);
    // A null rectangle means the investor has no usable link; no icon is drawn then and the name
    // starts at the left edge of the cell.
    const QRect link = InvestorRowView::linkIconRect(row, investor);
    int nameLeft = cell.left();
    const QFont nameFont = investorRowBodyFont(inactive, QFont::Medium);
    // linkIconRect() repeats this arithmetic for the name line. A change to the order or the
    // spacing of the blocks has to be made there and in profileBlockHeight() as well.
    const int lineTop = top + InvestorRowView::photoSize + investorRowProfileSpacing;
    const int lineHeight = std::max(InvestorRowView::linkIconSize, QFontMetrics(nameFont).height());
    if (!link.isNull()) {
        painter->drawPixmap(link, Icons::pixmap(QStringLiteral("linkedin-icon"), link.size(), Palette::steelGray(), painter->device()->devicePixelRatioF()));
        nameLeft = link.right() + 1 + investorRowNameSpacing;
    }
    painter->save();
    painter->setFont(nameFont);
    painter->setPen(inactive ? Palette::steelGray() : Palette::inkBlack());
    const QRect nameRect(nameLeft, lineTop, cell.right() - nameLeft, lineHeight);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(nameFont).elidedText(PersonName::shown(investor.name, investor.linkedInUrl), Qt::ElideRight, nameRect.width()));
    painter->restore();
    ContactStatusTag::paint(painter, QPoint(cell.left(), lineTop + lineHeight + investorRowNameSpacing), investor.status);
}

void paintFit(QPainter *painter, const QRect &row, const Investor &investor, const InvestorRowView::State &state)
{
    const QRect cell = investorRowCell(row, Column::Fit);
    const int top = centredTop(cell, fitHeight(investor, InvestorRowView::MeasureFonts()));
    painter->save();
    // Intersecting keeps a clip already set on the painter in force, so the score can spill
    // neither into the next column nor out of the area being repainted.
    painter->setClipRect(cell, Qt::IntersectClip);
    switch (InvestorRowView::fitContent(investor)) {
    case InvestorRowView::FitContent::Score:
        // With no pixmap in the state the cell stays blank; it does not fall back to the "not
        // scored" text, which is for investors without a score.
        if (state.score)
            painter->drawPixmap(QPoint(cell.left(), top), *state.score);
        break;
    case InvestorRowView::FitContent::NotScored:
        painter->setFont(TextStyle::font(12));
        painter->setPen(Palette::steelGray());
        painter->drawText(QRect(cell.left(), top, cell.width(), cell.height()), Qt::AlignLeft | Qt::AlignTop, InvestorRowView::notScoredText);
        break;
    }
    painter->restore();
}

} // namespace

QUrl InvestorRowView::profileImageURL(const Investor &investor)
{
    return InvestorPhoto::profileImageURL(investor);
}

std::optional<qint64> InvestorRowView::scorePercent(std::optional<double> score)
{
    if (!score)
        return std::nullopt;
    // The fraction is cut off, not rounded: 0.857 gives 85. A tiny positive score such as 0.004
    // gives 0, which still counts as a score, whereas 0 itself and negative values give none.
    // There is no upper cap at 100, so 1.5 gives 150.
    const double hundredfold = std::trunc(*score * 100.0);
    // Out of range as a 64-bit integer (or not a number): no score can be shown.
    if (!std::isfinite(hundredfold) || hundredfold >= 9.2e18 || hundredfold <= -9.2e18 || *score <= 0)
        return std::nullopt;
    // The limits above lie just inside the range of a 64-bit integer, which makes this cast well
    // defined.
    return static_cast<qint64>(hundredfold);
}

InvestorRowView::FitContent InvestorRowView::fitContent(const Investor &investor)
{
    // Its stored score is a stand-in that no fit was measured for.
    if (!investor.hasOwnMessages() && scorePercent(investor.finalSimilarityScore()))
        return FitContent::Score;
    return FitContent::NotScored;
}

bool InvestorRowView::isInactive(const Investor &investor)
{
    // Looks for the marker anywhere in the raw headline, not in displayHeadline, which is the one
    // painted. The result changes the fonts, and through them the heights, as well as the colours.
    return investor.headline.contains(inactiveHeadline);
}

QString InvestorRowView::reasonText(const Investor &investor)
{
    // Own messages take precedence over both stored reasons. After that hasApolloData() alone
    // decides: an empty reasonToInvest is not replaced by shortReason.
    if (investor.hasOwnMessages())
        return Investor::ownMessagesReasonText;
    return investor.hasApolloData() ? investor.reasonToInvest : investor.shortReason;
}

QString InvestorRowView::summaryText(const Investor &investor)
{
    // The profile summary wins whenever it is set, even if it is an empty string; summary is used
    // only when there is none.
    return investor.profileSummary.value_or(investor.summary);
}

// The tag height is measured with an empty status, which works because ContactStatusTag derives
// the height from its font and only the width from the text.
InvestorRowView::MeasureFonts::MeasureFonts()
    : rowText(TextStyle::font(investorRowTextSize))
    , name(investorRowBodyFont(false, QFont::Medium))
    , inactiveName(investorRowBodyFont(true, QFont::Medium))
    , notScored(TextStyle::font(12))
    , statusTagHeight(ContactStatusTag::size(QString()).height())
{
}

int InvestorRowView::collapsedHeight(const Investor &investor, const MeasureFonts &fonts)
{
    // Collapsed texts take at most two lines, less than the profile block: no layout needed.
    const int twoLines = 2 * QFontMetrics(fonts.rowText).lineSpacing() + ExpandableText::spacing + ExpandableText::chevronRowHeight;
    // The height does not depend on how long the texts are, so shorter ones still reserve two
    // lines. At a line spacing of 17 that part is 34 + 4 + 22 = 60. Headline and location take one
    // line each when collapsed and are covered by it.
    return std::max({profileBlockHeight(investor, fonts), fitHeight(investor, fonts), twoLines}) + 2 * verticalPadding;
}

int InvestorRowView::height(const Investor &investor, bool expanded)
{
    const MeasureFonts fonts;
    if (!expanded)
        return collapsedHeight(investor, fonts);
    const int reason = ExpandableText::height(reasonText(investor), ShortlistColumns::columns().width(Column::Reason), expanded, investorRowTextSize);
    const int summary = ExpandableText::height(summaryText(investor), ShortlistColumns::columns().width(Column::Summary), expanded, investorRowTextSize);
    // The tallest block decides the height of an expanded row, and the others are centred beside
    // it. A column that can grow when expanded has to be part of this list, or its text runs past
    // the bottom of the row.
    const int content = std::max({profileBlockHeight(investor, fonts), headlineHeight(investor, expanded), locationHeight(investor, expanded),
                                  fitHeight(investor, fonts), reason, summary, 20});
    return content + 2 * verticalPadding;
}

QRect InvestorRowView::contactRect(const QRect &row)
{
    const QRect cell = investorRowCell(row, Column::Contact);
    return QRect(cell.center().x() - 12, cell.center().y() - 12, 24, 24);
}

QRect InvestorRowView::linkIconRect(const QRect &row, const Investor &investor)
{
    // The null rectangle returned here contains no point, so hitTest() needs no separate check for
    // a missing link.
    if (!WebLinks::linkFor(investor.linkedInUrl))
        return {};
    const QRect cell = investorRowCell(row, Column::Profile);
    const int top = centredTop(cell, profileBlockHeight(investor, MeasureFonts()));
    const int lineTop = top + photoSize + investorRowProfileSpacing;
    const int lineHeight = std::max(linkIconSize, QFontMetrics(investorRowBodyFont(isInactive(investor), QFont::Medium)).height());
    return QRect(cell.left(), lineTop + (lineHeight - linkIconSize) / 2, linkIconSize, linkIconSize);
}

void InvestorRowView::paint(QPainter *painter, const QRect &row, const Investor &investor, const State &state)
{
    painter->save();
    // The hover background has to come first, because everything painted after it lies on top.
    if (state.hovered) {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath background;
        background.addRoundedRect(QRectF(row), 8, 8);
        painter->fillPath(background, Palette::paleGray());
    }
    const bool inactive = isInactive(investor);
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QRect selection = investorRowCell(row, Column::Selection);
    const QRect box(selection.center().x() - 8, selection.center().y() - 8, 16, 16);
    painter->drawPixmap(box, Icons::pixmap(state.selected ? QStringLiteral("checkmark.square") : QStringLiteral("square"), box.size(),
                                           state.selected ? Palette::inkBlack() : Palette::steelGray(), ratio));
    // The icon is drawn 2 smaller on each side than the clickable square: 20 by 20 inside 24 by
    // 24.
    const QRect contact = contactRect(row).adjusted(2, 2, -2, -2);
    painter->drawPixmap(contact, Icons::pixmap(investor.reachedOut ? QStringLiteral("hand.thumbsup.fill") : QStringLiteral("hand.thumbsdown"),
                                               contact.size(), investor.reachedOut ? Palette::accentOrange() : Palette::withOpacity(Palette::steelGray(), 0.7), ratio));
    paintProfile(painter, row, investor, state);

    const QRect headlineCell = investorRowCell(row, Column::Headline);
    const int headline = headlineHeight(investor, state.expanded);
    // One line when collapsed, elided at the end, and all lines when expanded. The limit must
    // match the one in headlineHeight(), which supplied the height used for centring.
    ExpandableText::paintWrapped(painter, QRect(headlineCell.left(), centredTop(headlineCell, headline), headlineCell.width(), headline),
                                 investor.displayHeadline, investorRowBodyFont(inactive), inactive ? Palette::steelGray() : Palette::inkBlack(),
                                 state.expanded ? 0 : 1);
    const QRect locationCell = investorRowCell(row, Column::Location);
    const int location = locationHeight(investor, state.expanded);
    ExpandableText::paintWrapped(painter, QRect(locationCell.left(), centredTop(locationCell, location), locationCell.width(), location),
                                 investor.displayLocation, TextStyle::font(14), Palette::steelGray(), state.expanded ? 0 : 1);
    paintFit(painter, row, investor, state);

    const QColor textColor = inactive ? Palette::steelGray() : Palette::inkBlack();
    const QString reason = reasonText(investor);
    const QString summary = summaryText(investor);
    ExpandableText::paint(painter, expandableRect(row, Column::Reason, reason, state.expanded), reason, state.expanded, textColor, investorRowTextSize);
    ExpandableText::paint(painter, expandableRect(row, Column::Summary, summary, state.expanded), summary, state.expanded, textColor, investorRowTextSize);
    painter->restore();
}

// Goes from the small targets to the whole cells, and the order matters: the icon, the link and
// the chevrons lie inside cells that would otherwise answer Select. The expanded flag must be the
// one the row was painted with, since it moves the chevrons.
InvestorRowView::Hit InvestorRowView::hitTest(const QRect &row, const Investor &investor, bool expanded, const QPoint &point)
{
    // The full cell counts here, vertical padding included, so a click need not land on the small
    // box itself.
    if (ShortlistColumns::columns().cellRect(row, Column::Selection).contains(point))
        return Hit::Selection;
    if (contactRect(row).contains(point))
        return Hit::Contact;
    if (linkIconRect(row, investor).contains(point))
        return Hit::LinkedInLink;
    const QString reason = reasonText(investor);
    const QString summary = summaryText(investor);
    if (ExpandableText::chevronRect(expandableRect(row, Column::Reason, reason, expanded), reason, expanded, investorRowTextSize).contains(point)
        || ExpandableText::chevronRect(expandableRect(row, Column::Summary, summary, expanded), summary, expanded, investorRowTextSize).contains(point))
        return Hit::Expand;
    // What is left over in these columns selects the row, including the part of the contact cell
    // around its icon. Points outside the cells give None.
    for (int column = Column::Contact; column < Column::Count; ++column) {
        if (ShortlistColumns::columns().cellRect(row, static_cast<Column>(column)).contains(point))
            return Hit::Select;
    }
    return Hit::None;
}
