/*
 * Builds the sheet once from the investor and refills its changing parts whenever the view model
 * reports a change. The constructor creates the view model first, because the header and body
 * builders read the investor from it, and those builders leave behind the ring, rating label and
 * two inner layouts that refresh() depends on. Showing the sheet starts the load, whose changed()
 * signals lead back to refresh(). Resizing centres the panel over the painted backdrop, and both
 * the close button and a press outside the panel end in closeSheet().
 */
#include "features/search/AngelInvestorDetailView.h"

#include "features/search/ReasoningLines.h"
#include "features/search/SimplifiedExperienceItemView.h"
#include "models/Palette.h"
#include "services/infra/ConsoleLine.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/ScoreBands.h"
#include "ui/SheetLayer.h"
#include "ui/WebLinks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The panel's size when there is room for it; resizeEvent() shrinks it to fit a smaller sheet.
constexpr int detailPanelWidth = 800;
constexpr int detailPanelHeight = 750;

// The fit ring: a grey track and, with a score, the arc in the score's colour and the digits.
class AngelDetailScoreRing : public QWidget
{
public:
    AngelDetailScoreRing()
    {
        setObjectName(QStringLiteral("scoreRing"));
        setFixedSize(100, 100);
    }

    // Stores the score and schedules a repaint; without a score only the grey track is drawn.
    void setScore(std::optional<qint64> score)
    {
        m_score = score;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 6 is half the 12-pixel pen, so the stroke's outer edge stays inside the 100
        // by 100 widget instead of being cut off.
        const QRectF circle = QRectF(rect()).adjusted(6, 6, -6, -6);
        painter.setPen(QPen(Palette::silverGray(), 12, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(circle);
        if (!m_score)
            return;
        const QColor colour = AngelInvestorDetailView::scoreColor(*m_score);
        painter.setPen(QPen(colour, 12, Qt::SolidLine, Qt::RoundCap));
        // A score outside 0 to 100 is limited for the arc only, which then is empty or a full
        // turn; the digits still show the score as it is.
        const double fraction = std::clamp(double(*m_score) / 100.0, 0.0, 1.0);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 * 16 puts the start at the top and the negative span runs clockwise: a
        // score of 75 gives -4320, which is 270 degrees.
        painter.drawArc(circle, 90 * 16, -int(fraction * 360.0 * 16.0));
        QFont digits = font();
        digits.setPixelSize(20);
        digits.setBold(true);
        painter.setFont(digits);
        painter.setPen(Palette::inkBlack());
        // Both texts are centred in shifted copies of the same rectangle: the digits move up by 10
        // and the percent sign down by 16, so they stack without measuring the fonts.
        painter.drawText(rect().adjusted(0, -10, 0, -10), Qt::AlignCenter, QString::number(*m_score));
        QFont percent = font();
        percent.setPixelSize(10);
        painter.setFont(percent);
        painter.setPen(Palette::textSecondary());
        painter.drawText(rect().adjusted(0, 16, 0, 16), Qt::AlignCenter, QStringLiteral("%"));
    }

private:
    std::optional<qint64> m_score;
};

// The header band: a diagonal wash of the accent fading to clear, its bottom corners rounded.
class AngelDetailHeaderBand : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient wash(rect().topLeft(), rect().bottomRight());
        wash.setColorAt(0.0, Palette::withOpacity(Palette::accentOrange(), 0.12));
        wash.setColorAt(0.5, Palette::withOpacity(Palette::accentOrange(), 0.04));
        wash.setColorAt(1.0, Qt::transparent);
        QPainterPath band;
        // The rounded rectangle starts 24 pixels above the widget, as much as its corner radius,
        // so the rounded top corners fall outside the clip and the visible top edge stays square.
        band.addRoundedRect(QRectF(rect()).adjusted(0, -24, 0, 0), 24, 24);
        painter.setClipRect(rect());
        painter.fillPath(band, wash);
    }
};

// Creates a wrapping label without a parent; the layout it is added to gives it one. Plain text
// format makes markup inside investor data or reasoning appear literally instead of being
// rendered. The style argument must be complete declarations ending in a semicolon, because the
// background rule follows it directly.
QLabel *detailText(const QString &text, int pixelSize, const QString &style, const QString &name = QString())
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: %1px; %2 background: transparent;").arg(pixelSize).arg(style));
    return label;
}

// Returns a card with its title as the first row and hands back the card's own layout through
// stack, so callers add content beneath the title. The card owns that layout, and the pointer is
// valid only as long as the card lives.
CardFrame *detailCard(const QString &title, const QString &name, QVBoxLayout **stack, int spacing)
{
    auto *card = new CardFrame(nullptr, Palette::withOpacity(Palette::lightGray(), 0.5), QColor(Qt::transparent), 24);
    card->setObjectName(name);
    *stack = new QVBoxLayout(card);
    (*stack)->setContentsMargins(24, 24, 24, 24);
    (*stack)->setSpacing(spacing);
    (*stack)->addWidget(detailText(title, 20, QStringLiteral("font-weight: 600; color: #111827;")));
    return card;
}

// Empties a layout but keeps the layout itself, so it can be filled again. Deleting a layout item
// does not delete its widget, so widgets are released separately, through deleteLater() once
// control is back in the event loop. Nested layouts are emptied first, as their widgets would
// otherwise stay behind on the parent.
void clearDetailLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clearDetailLayout(inner);
        // For a nested layout the item is the layout object itself, so this also frees it, after
        // the recursion has emptied it.
        delete item;
    }
}

// Two groups of four grey bars, each bar with its own height, which refresh() shows while
// experiences load and removes with the next clearing.
QWidget *experiencesPlaceholder()
{
    auto *placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("experiencesLoading"));
    auto *blocks = new QVBoxLayout(placeholder);
    blocks->setContentsMargins(0, 4, 0, 4);
    blocks->setSpacing(15);
    for (int block = 0; block < 2; ++block) {
        auto *bars = new QVBoxLayout;
        bars->setSpacing(8);
        for (int height : {16, 12, 12, 10}) {
            auto *bar = new QFrame;
            bar->setFixedHeight(height);
            bar->setStyleSheet(QStringLiteral("background: #E5E5E5; border-radius: 4px;"));
            bars->addWidget(bar);
        }
        blocks->addLayout(bars);
    }
    return placeholder;
}

} // namespace

AngelInvestorDetailView::AngelInvestorDetailView(const AngelInvestor &investor, std::function<void()> onClose, MatchingContext session,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new AngelInvestorDetailViewModel(investor, std::move(session), this))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("AngelInvestorDetailView"));
    SheetLayer::mark(this);
    m_panel = new QScrollArea(this);
    auto *scroll = static_cast<QScrollArea *>(m_panel);
    scroll->setObjectName(QStringLiteral("detailPanel"));
    scroll->setFixedSize(detailPanelWidth, detailPanelHeight);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long labels wrap and the panel needs to scroll
    // only vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #FFFFFF; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("detailContent"));
    // The selector names this one widget, so the white background is not inherited by the cards
    // and labels inside it.
    content->setStyleSheet(QStringLiteral("#detailContent { background: #FFFFFF; }"));
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader());
    stack->addWidget(buildBody());
    // Takes up spare height, keeping the sections at the top when they are shorter than the panel.
    stack->addStretch(1);
    scroll->setWidget(content);

    // The button is a child of the sheet and not of the scroll area, so it stays in place while
    // the content scrolls.
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(Icons::named(QStringLiteral("xmark"), Palette::inkBlack()));
    close->setIconSize(QSize(14, 14));
    close->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFFF; border: none; border-radius: 16px; }"));
    connect(close, &QPushButton::clicked, this, &AngelInvestorDetailView::closeSheet);
    m_closeButton = close;

    connect(m_viewModel, &AngelInvestorDetailViewModel::changed, this, &AngelInvestorDetailView::refresh);
    // Fills the sections from the view model's initial state, before any changed() arrives. It has
    // to come after buildHeader() and buildBody(), which create the widgets it writes to.
    refresh();
}

// The ring's arc and the rating word both take their colour from here, so they match for the same
// score.
QColor AngelInvestorDetailView::scoreColor(qint64 score)
{
    return ScoreBands::detailColor(score);
}

QString AngelInvestorDetailView::ratingWord(qint64 score)
{
    return ScoreBands::ratingWord(score);
}

// Splits the text through ReasoningLines and builds one row per line, as a plain paragraph or as a
// dot beside its text. The returned widget has no parent, so the caller must place it in a layout
// or own it.
QWidget *AngelInvestorDetailView::formatReasoningWithBullets(const QString &text)
{
    printConsoleLine(QStringLiteral("🔍 BULLET_FORMAT: Starting formatReasoningWithBullets with text length: %1").arg(text.size()));
    const QList<ReasoningLine> lines = ReasoningLines::of(text);
    printConsoleLine(QStringLiteral("🔍 BULLET_FORMAT: Processed into %1 lines").arg(lines.size()));
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("reasoningRows"));
    auto *stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    for (const ReasoningLine &line : lines) {
        QLabel *body = detailText(line.text, 15, QStringLiteral("color: #111827;"), line.isBullet ? QStringLiteral("bulletText") : QStringLiteral("paragraph"));
        if (!line.isBullet) {
            stack->addWidget(body);
            continue;
        }
        auto *row = new QHBoxLayout;
        row->setContentsMargins(8, 0, 0, 0);
        row->setSpacing(12);
        // The dot has a fixed-width column of its own, so wrapped lines align under the text and
        // not under the dot; top alignment keeps it beside the first line.
        QLabel *dot = detailText(QString(QChar(0x2022)), 16, QStringLiteral("font-weight: bold; color: #E4865E;"));
        dot->setFixedWidth(8);
        row->addWidget(dot, 0, Qt::AlignTop);
        row->addWidget(body, 1);
        stack->addLayout(row);
    }
    return rows;
}

// Builds the band once. Title, location and link are left out when the investor lacks them, while
// the ring and rating label are created empty for refresh() to fill.
QWidget *AngelInvestorDetailView::buildHeader()
{
    const AngelInvestor &investor = m_viewModel->investor();
    // As tall as what it holds: a taller band would push the first section titles under the fold.
    auto *band = new AngelDetailHeaderBand;
    auto *columns = new QHBoxLayout(band);
    columns->setContentsMargins(32, 32, 32, 24);
    columns->setSpacing(32);
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(detailText(investor.name, 29, QStringLiteral("font-weight: bold; color: #111827;"), QStringLiteral("investorName")));
    if (investor.primary_job_title)
        left->addWidget(detailText(*investor.primary_job_title, 18, QStringLiteral("font-weight: 500; color: #6B7280;"), QStringLiteral("jobTitle")));
    if (investor.location_identifiers) {
        auto *location = new QHBoxLayout;
        location->setSpacing(6);
        auto *pin = new QLabel;
        // Rendering at the widget's pixel ratio keeps the small icon sharp on high-density
        // screens.
        pin->setPixmap(Icons::pixmap(QStringLiteral("location.fill"), QSize(12, 12), Palette::textSecondary(), devicePixelRatioF()));
        location->addWidget(pin);
        location->addWidget(detailText(*investor.location_identifiers, 13, QStringLiteral("font-weight: 500; color: #6B7280;"), QStringLiteral("location")), 1);
        left->addLayout(location);
    }
    // A missing profile is passed on as an empty string, and the button exists only when linkFor()
    // returns a URL.
    if (const std::optional<QUrl> link = WebLinks::linkFor(investor.linkedin.value_or(QString()))) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("linkedinLink"));
        button->setProperty("url", *link);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(Icons::named(QStringLiteral("linkedin-icon"), Palette::textSecondary()));
        button->setIconSize(QSize(18, 18));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        // The lambda keeps its own copy of the URL, since link ends with this block, long before a
        // click.
        connect(button, &QPushButton::clicked, this, [url = *link] { WebLinks::open(url); });
        left->addWidget(button, 0, Qt::AlignLeft);
    }
    left->addStretch(1);
    columns->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    // Together with the band's margin of 32 this holds the ring 92 pixels from the right edge,
    // clear of the close button, which covers roughly 20 to 52 pixels from the panel's edge.
    right->setContentsMargins(0, 0, 60, 0);
    right->setSpacing(12);
    m_ring = new AngelDetailScoreRing;
    right->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_rating = detailText(QString(), 11, QString(), QStringLiteral("ratingWord"));
    static_cast<QLabel *>(m_rating)->setAlignment(Qt::AlignCenter);
    right->addWidget(m_rating, 0, Qt::AlignHCenter);
    right->addStretch(1);
    columns->addLayout(right);
    return band;
}

// The description card depends only on the investor and is built once, if there is text for it.
// For the other two cards an inner layout is kept in a member, so refresh() can replace the rows
// without touching the card titles.
QWidget *AngelInvestorDetailView::buildBody()
{
    const AngelInvestor &investor = m_viewModel->investor();
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(32, 24, 32, 32);
    stack->setSpacing(24);
    printConsoleLine(QStringLiteral("🔍 DESCRIPTION: Checking description, investor.description = '%1'")
                         .arg(investor.description ? *investor.description : QStringLiteral("nil")));
    if (investor.description && !investor.description->isEmpty()) {
        printConsoleLine(QStringLiteral("🔍 DESCRIPTION: Rendering description view"));
        QVBoxLayout *about = nullptr;
        stack->addWidget(detailCard(QStringLiteral("About"), QStringLiteral("aboutCard"), &about, 16));
        about->addWidget(detailText(*investor.description, 15, QStringLiteral("color: #111827;"), QStringLiteral("description")));
    }
    QVBoxLayout *analysis = nullptr;
    stack->addWidget(detailCard(QStringLiteral("AI Analysis"), QStringLiteral("analysisCard"), &analysis, 20));
    m_analysis = new QVBoxLayout;
    m_analysis->setSpacing(12);
    analysis->addLayout(m_analysis);
    QVBoxLayout *experiences = nullptr;
    CardFrame *experiencesCard = detailCard(QStringLiteral("Relevant Experiences"), QStringLiteral("experiencesCard"), &experiences, 20);
    m_experiences = new QVBoxLayout;
    m_experiences->setSpacing(18);
    experiences->addLayout(m_experiences);
    stack->addWidget(experiencesCard);
    return body;
}

// Brings the ring, rating, analysis and experiences in line with the view model. Rows are cleared
// before they are rebuilt, so repeated calls do not pile up duplicates.
void AngelInvestorDetailView::refresh()
{
    const std::optional<qint64> &score = m_viewModel->matchScore();
    // The member is a plain QWidget because the ring class is local to this source file; the cast
    // holds as long as buildHeader() creates exactly that class.
    static_cast<AngelDetailScoreRing *>(m_ring)->setScore(score);
    auto *rating = static_cast<QLabel *>(m_rating);
    rating->setVisible(score.has_value());
    if (score) {
        rating->setText(ratingWord(*score));
        // HexArgb writes the colour as #AARRGGBB, a form Qt style sheets accept, so any
        // transparency in it is kept.
        rating->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: %1; background: transparent;").arg(scoreColor(*score).name(QColor::HexArgb)));
    }

    clearDetailLayout(m_analysis);
    const std::optional<QString> &reasoning = m_viewModel->reasoning();
    printConsoleLine(QStringLiteral("🔍 AI_ANALYSIS: Starting aiAnalysisView render, reasoning = '%1'").arg(reasoning ? *reasoning : QStringLiteral("nil")));
    // Missing and empty reasoning are treated alike: both show the hint about running a match.
    if (reasoning && !reasoning->isEmpty()) {
        printConsoleLine(QStringLiteral("🔍 AI_ANALYSIS: About to format reasoning with bullets"));
        m_analysis->addWidget(formatReasoningWithBullets(*reasoning));
    } else {
        printConsoleLine(QStringLiteral("🔍 AI_ANALYSIS: No reasoning available, showing placeholder text"));
        m_analysis->addWidget(detailText(QStringLiteral("Please run matching on your first investors to see AI analysis here."), 15,
                                         QStringLiteral("color: #6B7280;"), QStringLiteral("analysisPlaceholder")));
        m_analysis->addWidget(detailText(QStringLiteral("Go to \"Explore Investors\" → \"Find Matches\" to get started."), 13,
                                         QStringLiteral("font-style: italic; color: #6B7280;")));
    }

    clearDetailLayout(m_experiences);
    const AngelInvestor &investor = m_viewModel->investor();
    const std::optional<QList<SimplifiedExperience>> &experiences = m_viewModel->relevantExperiences();
    // Loading takes precedence, so a list from an earlier load is hidden while a new one is
    // fetched. The last branch covers both a missing and an empty list and falls back on what the
    // investor record itself offers.
    if (m_viewModel->isLoadingExperiences()) {
        m_experiences->addWidget(experiencesPlaceholder());
    } else if (experiences && !experiences->isEmpty()) {
        for (const SimplifiedExperience &experience : *experiences)
            m_experiences->addWidget(new SimplifiedExperienceItemView(experience));
    } else {
        m_experiences->addWidget(detailText(QStringLiteral("No detailed experiences available."), 14, QStringLiteral("color: #6B7280;"),
                                            QStringLiteral("noExperiences")));
        if (investor.description && !investor.description->isEmpty())
            m_experiences->addWidget(detailText(*investor.description, 14, QStringLiteral("color: #6B7280; padding-top: 8px;")));
        // Both values are needed for the sentence, for example "Currently: Partner at Acme"; with
        // only one of them the line is left out.
        if (investor.primary_job_title && investor.company_name)
            m_experiences->addWidget(detailText(QStringLiteral("Currently: %1 at %2").arg(*investor.primary_job_title, *investor.company_name), 14,
                                                QStringLiteral("color: #6B7280; padding-top: 6px;"), QStringLiteral("currentRole")));
    }
}

void AngelInvestorDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show event starts a load, so hiding and showing the sheet again reads the data anew.
    // The task is not awaited; results arrive through changed().
    m_viewModel->load();
}

// Paints the backdrop across the whole sheet; the panel and the button are children and therefore
// appear on top of it.
void AngelInvestorDetailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::scrim());
}

void AngelInvestorDetailView::mousePressEvent(QMouseEvent *event)
{
    // Qt passes presses that a child ignores up to its parent, so one on a label inside the panel
    // can arrive here too. The geometry test keeps those from closing the sheet.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeSheet();
}

void AngelInvestorDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In a sheet of 1000 by 700 the panel becomes 800 by 700 at (100, 0). Its right() is then 899,
    // which puts the 32-pixel close button at x 847 and y 20.
    const QSize panel(std::min(detailPanelWidth, width()), std::min(detailPanelHeight, height()));
    m_panel->setFixedSize(panel);
    m_panel->move((width() - panel.width()) / 2, (height() - panel.height()) / 2);
    m_closeButton->move(m_panel->geometry().right() - 20 - m_closeButton->width(), m_panel->y() + 20);
    // Button and panel are overlapping siblings, so the button has to be on top to be seen and
    // clicked.
    m_closeButton->raise();
}

// The signal is emitted on this object after the callback returns, so m_onClose must not delete
// the sheet directly; deleteLater() is fine.
void AngelInvestorDetailView::closeSheet()
{
    // Calling an empty std::function throws, so a sheet created without a callback skips it.
    if (m_onClose)
        m_onClose();
    Q_EMIT dismissRequested();
}
