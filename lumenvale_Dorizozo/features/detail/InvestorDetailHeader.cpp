/*
 * Builds the top band of the detail sheet: the photo at the left, a column of texts, links and
 * status control at the right, and a painted gradient behind them. The constructor creates the
 * photo and calls informationColumn(), which calls the helpers for place, score and status.
 * Investor data is read once during construction, so a changed investor needs a new header. The
 * status control and its failure notice are the parts that follow the view model's signals.
 */
#include "features/detail/InvestorDetailHeader.h"

#include "features/detail/ContactStatusMenuButton.h"
#include "features/detail/DetailParts.h"
#include "features/detail/InvestorDetailViewModel.h"
#include "features/detail/MatchScore.h"
#include "features/detail/ProfilePhotoView.h"
#include "models/InvestorPhoto.h"
#include "models/Palette.h"
#include "models/PersonName.h"
#include "services/infra/ConsoleLine.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Used in paintEvent() as the distance from a lower corner at which its curve begins and ends.
constexpr int bottomRadius = 24;


// The parent must not be null: its pixel ratio decides how sharp the pixmap is drawn.
QLabel *headerIcon(const QString &icon, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(icon, {size, size}, Palette::steelGray(), parent->devicePixelRatioF()));
    return label;
}

// The fit to show as a score: none for a row with the founder's own messages, whose stored
// score no one measured.
std::optional<qint64> measuredFit(const Investor &investor)
{
    // This test comes before the score is read, so a stored number cannot reach the photo or the
    // score row for such a row.
    if (investor.hasOwnMessages())
        return std::nullopt;
    return MatchScore::percentFrom(investor.finalSimilarityScore());
}

} // namespace

InvestorDetailHeader::InvestorDetailHeader(InvestorDetailViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("investorDetailHeader"));
    setFixedHeight(bandHeight);
    const Investor &investor = viewModel->investor();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(32, 32, 32, 24);
    row->setSpacing(32);
    const QUrl photo = InvestorPhoto::profileImageURL(investor);
    // The line is printed unless the investor has Apollo data with a photo address in it; the
    // photo view is created in either case.
    if (!(investor.hasApolloData() && investor.apolloPhotoUrl))
        printConsoleLine(QStringLiteral("DEBUG: Detail view attempting to load image URL: ") + photo.toString());
    // The photo gets the fit even for an investor with Apollo data, for whom informationColumn()
    // leaves out the score row.
    row->addWidget(new ProfilePhotoView(photo, measuredFit(investor), this), 0, Qt::AlignTop);
    // The stretch of 1 gives the column the width the photo leaves, which the wrapping texts need
    // to break their lines.
    row->addWidget(informationColumn(viewModel), 1, Qt::AlignTop);
}

QWidget *InvestorDetailHeader::informationColumn(InvestorDetailViewModel *viewModel)
{
    const Investor &investor = viewModel->investor();
    auto *column = new QWidget(this);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto *name = DetailParts::wrappedText(PersonName::shown(investor.name, investor.linkedInUrl), 29, QFont::Bold, Palette::inkBlack(), column);
    name->setObjectName(QStringLiteral("investorName"));
    stack->addWidget(name);
    // The headline derived from the profile data is most often the stored one itself: a second
    // line only when it says something else.
    if (!investor.displayHeadline.isEmpty() && investor.displayHeadline.trimmed() != investor.headline.trimmed())
        stack->addWidget(DetailParts::wrappedText(investor.displayHeadline, 16, QFont::Medium, Palette::steelGray(), column));
    stack->addWidget(DetailParts::wrappedText(investor.headline, 18, QFont::Medium, Palette::steelGray(), column));
    stack->addWidget(placeAndLinks(investor));
    // Three outcomes follow. Own messages give the fixed label; a score without Apollo data gives
    // the score row; otherwise, with Apollo data or no score, nothing is added and the status
    // block moves up.
    const std::optional<qint64> score = measuredFit(investor);
    if (investor.hasOwnMessages()) {
        auto *own = TextStyle::label(Investor::ownMessagesFitText, 13, QFont::DemiBold, Palette::inkBlack(), column);
        own->setObjectName(QStringLiteral("ownMessagesLabel"));
        stack->addWidget(own);
    } else if (!investor.hasApolloData() && score) {
        stack->addWidget(scoreRow(*score));
    }
    stack->addWidget(statusBlock(viewModel));
    stack->addStretch();
    return column;
}

// An empty location adds neither icon nor text, so the links then start at the left edge.
QWidget *InvestorDetailHeader::placeAndLinks(const Investor &investor)
{
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    if (!investor.location.isEmpty()) {
        auto *place = new QHBoxLayout;
        place->setSpacing(6);
        place->addWidget(headerIcon(QStringLiteral("location.fill"), 12, holder));
        auto *location = TextStyle::label(investor.location, 13, QFont::Medium, Palette::steelGray(), holder);
        location->setObjectName(QStringLiteral("investorLocation"));
        place->addWidget(location);
        row->addLayout(place);
    }
    auto *links = new QHBoxLayout;
    links->setSpacing(12);
    // linkFor() may give nothing for a stored text, and then no button is made. The website below
    // is treated the same way.
    if (const std::optional<QUrl> linkedIn = WebLinks::linkFor(investor.linkedInUrl))
        links->addWidget(DetailParts::linkButton(QStringLiteral("linkedInLink"), *linkedIn, QStringLiteral("linkedin-icon"), 18, holder));
    if (const std::optional<QUrl> website = WebLinks::linkFor(investor.website))
        links->addWidget(DetailParts::linkButton(QStringLiteral("websiteLink"), *website, QStringLiteral("link"), 14, holder));
    row->addLayout(links);
    row->addStretch();
    return holder;
}

// Expects a percentage as measuredFit() gives it: 87 reads "87% Match", followed by a dot and the
// label for that score. Bar and percentage share one colour.
QWidget *InvestorDetailHeader::scoreRow(qint64 score)
{
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("scoreRow"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QColor color = MatchScore::scoreColor(score);
    auto *bar = new QWidget(holder);
    bar->setFixedSize(3, 12);
    // HexArgb keeps the colour's alpha in the style sheet; the plain name() would drop it.
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(color.name(QColor::HexArgb)));
    row->addWidget(bar);
    auto *percent = TextStyle::label(QString::number(score) + tr("% Match"), 13, QFont::DemiBold, color, holder);
    percent->setObjectName(QStringLiteral("scorePercent"));
    row->addWidget(percent);
    auto *label = TextStyle::label(QStringLiteral("• ") + MatchScore::matchLabel(score), 13, QFont::Medium, Palette::steelGray(), holder);
    label->setObjectName(QStringLiteral("matchLabel"));
    row->addWidget(label);
    row->addStretch();
    return holder;
}

// Sets the caption over the menu button, with the failure notice below it. The notice is hidden
// until a failure arrives and takes no room in the stack while hidden.
QWidget *InvestorDetailHeader::statusBlock(InvestorDetailViewModel *viewModel)
{
    auto *block = new QWidget(this);
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 16, 0, 0);
    stack->setSpacing(8);
    auto *caption = new QHBoxLayout;
    caption->setSpacing(6);
    caption->addWidget(headerIcon(QStringLiteral("person.badge.clock"), 11, block));
    caption->addWidget(TextStyle::label(tr("Contact Status"), 12, QFont::Medium, Palette::steelGray(), block));
    caption->addStretch();
    stack->addLayout(caption);
    stack->addWidget(new ContactStatusMenuButton(viewModel, block), 0, Qt::AlignLeft);
    QLabel *failure = DetailParts::failureNotice(QStringLiteral("statusNotChangedNotice"), block);
    stack->addWidget(failure);
    // One signal both sets and clears the notice: a text shows it, an empty text hides it again.
    // The label is the context object, so the connection ends when the label is destroyed.
    connect(viewModel, &InvestorDetailViewModel::statusFailureChanged, failure, [failure](const QString &text) {
        failure->setText(text);
        failure->setVisible(!text.isEmpty());
    });
    return block;
}

// Paints only the background; the child widgets draw themselves on top of it.
void InvestorDetailHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // As a QRectF the band's right and bottom are its true edges, x plus width and y plus height,
    // whereas QRect's own right() and bottom() lie one less.
    const QRectF band = rect();
    QPainterPath shape;
    // The outline runs clockwise from the top left, with square upper corners. In a band 800 by
    // 300 the right side goes down to y 276, then curves to x 776 on the bottom edge.
    shape.moveTo(band.topLeft());
    shape.lineTo(band.topRight());
    shape.lineTo(band.right(), band.bottom() - bottomRadius);
    // The corner is the control point, which the curve bends towards without touching; the second
    // point is where it ends.
    shape.quadTo(band.bottomRight(), QPointF(band.right() - bottomRadius, band.bottom()));
    shape.lineTo(band.left() + bottomRadius, band.bottom());
    shape.quadTo(band.bottomLeft(), QPointF(band.left(), band.bottom() - bottomRadius));
    shape.closeSubpath();
    // The colour fades along the diagonal, from 12 % orange at the top left through 4 % halfway to
    // nothing at the bottom right.
    QLinearGradient gradient(band.topLeft(), band.bottomRight());
    gradient.setColorAt(0.0, Palette::withOpacity(Palette::accentOrange(), 0.12));
    gradient.setColorAt(0.5, Palette::withOpacity(Palette::accentOrange(), 0.04));
    gradient.setColorAt(1.0, Qt::transparent);
    painter.fillPath(shape, gradient);
}
