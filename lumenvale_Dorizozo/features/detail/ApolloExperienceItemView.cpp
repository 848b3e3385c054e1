/*
 * Lays out one position of a person's career as a card: the company logo on the left and, beside
 * it, title, company, dates and whatever further details the record holds. The constructor calls
 * one builder per part and leaves out the parts without data. Two things change later: the logo
 * box swaps its letter for the image once that has loaded, and a long description folds and
 * unfolds through setDescriptionExpanded. That function works on members filled by
 * descriptionBlock, so it must not run before them.
 */
#include "features/detail/ApolloExperienceItemView.h"

#include "features/detail/DetailParts.h"
#include "models/ApolloDates.h"
#include "models/CanonicalText.h"
#include "models/Palette.h"
#include "models/WordCase.h"
#include "ui/AsyncImage.h"
#include "ui/CardFrame.h"
#include "ui/FlowLayout.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

namespace {

QLabel *grey(const QString &text, int pixelSize, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    return TextStyle::label(text, pixelSize, weight, Palette::steelGray(), parent);
}


QLabel *positionBadge(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyle::font(11, QFont::Medium));
    // The HexArgb form puts the alpha first, as style sheets read it, so a translucent fill keeps
    // its opacity: an alpha of 0.2 is written as a leading 33. The plain name() would drop it.
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 3px 8px; }")
                             .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb)));
    return label;
}

QWidget *fact(const QString &icon, const QString &text, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *glyph = new QLabel(holder);
    // The glyph is 12 by 12 in logical pixels; passing the device pixel ratio lets it be rendered
    // sharply on dense screens.
    glyph->setPixmap(Icons::pixmap(icon, {12, 12}, Palette::steelGray(), holder->devicePixelRatioF()));
    row->addWidget(glyph);
    row->addWidget(grey(text, 13, holder, QFont::Medium));
    return holder;
}

} // namespace

ApolloExperienceItemView::ApolloExperienceItemView(const ParsedApolloExperience &experience, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("apolloExperienceItem"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardFrame(this, Palette::withOpacity(Palette::lightGray(), 0.5), Palette::withOpacity(Palette::coolGray(), 0.5), 16);
    outer->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(logoBox(experience), 0, Qt::AlignTop);

    auto *details = new QVBoxLayout;
    details->setSpacing(8);
    auto *title = TextStyle::label(experience.title, 16, QFont::DemiBold, Palette::inkBlack(), card);
    title->setWordWrap(true);
    details->addWidget(title);
    details->addWidget(companyRow(experience));
    details->addWidget(dateRow(experience));
    // Collecting the parts first means the dot appears between them only when both are there; a
    // lone location or industry stands without a separator.
    if (experience.location || experience.industry) {
        QStringList parts;
        if (experience.location)
            parts.append(*experience.location);
        if (experience.industry)
            parts.append(WordCase::capitalized(*experience.industry));
        details->addWidget(grey(parts.join(QStringLiteral(" · ")), 14, card));
    }
    // The builder returns null when there is no description, and a null widget must not be added
    // to a layout.
    if (QWidget *description = descriptionBlock(experience))
        details->addWidget(description);
    if (experience.enhancedKeywords && !experience.enhancedKeywords->isEmpty())
        details->addWidget(keywordChips(*experience.enhancedKeywords));
    // One present fact is enough for the row. With none, factsRow would still draw its dividing
    // line, so it is not called.
    if (experience.employees || experience.funding || experience.foundedYear)
        details->addWidget(factsRow(experience));
    row->addLayout(details, 1);
}

QWidget *ApolloExperienceItemView::logoBox(const ParsedApolloExperience &experience)
{
    auto *box = new CardFrame(this, Palette::pureWhite(), Palette::coolGray(), 8);
    box->setFixedSize(48, 48);
    auto *stack = new QStackedLayout(box);
    // The margin of 1 keeps the frame's border visible and leaves 48 - 2 = 46 pixels, the size
    // given to the image below. The letter's corner radius of 7 is likewise the frame's 8 less 1.
    stack->setContentsMargins(1, 1, 1, 1);
    auto *letter = TextStyle::label(CanonicalText::leadingCharacters(experience.companyName, 1), 20, QFont::DemiBold, Palette::steelGray(), box);
    letter->setObjectName(QStringLiteral("logoPlaceholder"));
    letter->setAlignment(Qt::AlignCenter);
    letter->setStyleSheet(QStringLiteral("QLabel { background: #D1D5DB; border-radius: 7px; }"));
    // A stacked layout shows the first widget added to it, so the letter stands there until an
    // image is ready, and for good if there is none.
    stack->addWidget(letter);
    // Strict mode turns a malformed address into an invalid URL instead of repairing it. No image
    // is created unless isAllowedUrl accepts the result.
    const QUrl logo = experience.companyLogo ? QUrl(*experience.companyLogo, QUrl::StrictMode) : QUrl();
    if (AsyncImage::isAllowedUrl(logo)) {
        auto *image = new AsyncImage(box, 46, false);
        stack->addWidget(image);
        // Connected before setUrl, so that a state change during that call is not missed. Any
        // state other than Loaded brings the letter back, which covers a failed load as well. With
        // the layout as context, the connection ends when the layout is destroyed.
        connect(image, &AsyncImage::stateChanged, stack, [stack, image, letter](AsyncImage::State state) {
            stack->setCurrentWidget(state == AsyncImage::State::Loaded ? static_cast<QWidget *>(image) : letter);
        });
        image->setUrl(logo);
    }
    return box;
}

QWidget *ApolloExperienceItemView::companyRow(const ParsedApolloExperience &experience)
{
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(TextStyle::label(experience.companyName, 15, QFont::Medium, Palette::inkBlack(), holder));
    // A missing address is passed on as an empty string, and the button appears only if linkFor
    // gives back a URL. The LinkedIn address below is handled the same way.
    if (const std::optional<QUrl> website = WebLinks::linkFor(experience.companyWebsite.value_or(QString())))
        row->addWidget(DetailParts::linkButton(QStringLiteral("companyWebsiteLink"), *website, QStringLiteral("link"), 11, holder));
    if (const std::optional<QUrl> linkedIn = WebLinks::linkFor(experience.companyLinkedIn.value_or(QString())))
        row->addWidget(DetailParts::linkButton(QStringLiteral("companyLinkedInLink"), *linkedIn, QStringLiteral("linkedin-icon"), 11, holder));
    if (experience.current)
        row->addWidget(positionBadge(tr("Current"), Palette::withOpacity(Palette::systemGreen(), 0.2), Palette::systemGreen(), holder));
    if (experience.acquiredBy) {
        auto *acquired = positionBadge(tr("Acquired by ") + *experience.acquiredBy, Palette::paleGray(), Palette::steelGray(), holder);
        acquired->setObjectName(QStringLiteral("acquiredBadge"));
        row->addWidget(acquired);
    }
    // The stretch takes up the spare width, so the name, links and badges stay together on the
    // left.
    row->addStretch();
    return holder;
}

QWidget *ApolloExperienceItemView::dateRow(const ParsedApolloExperience &experience)
{
    // The current flag goes with the end date alone, since a start date means the same for a
    // running position as for a finished one. A duration follows after a dot, as in "start - end
    // ·  duration".
    QString text = ApolloDates::formatApolloDate(experience.startDate, false) + QStringLiteral(" - ")
        + ApolloDates::formatApolloDate(experience.endDate, experience.current);
    if (!experience.duration.isEmpty())
        text += QStringLiteral("  ·  ") + experience.duration;
    auto *label = grey(text, 14, this);
    label->setObjectName(QStringLiteral("positionDates"));
    return label;
}

QWidget *ApolloExperienceItemView::descriptionBlock(const ParsedApolloExperience &experience)
{
    // The brief text takes precedence as soon as it is present and is shown in full. On this path
    // the folding members are not set up, so setDescriptionExpanded has no label to work on.
    if (experience.enhancedBriefDescription) {
        auto *brief = TextStyle::label(*experience.enhancedBriefDescription, 14, QFont::Normal, Palette::inkBlack(), this);
        brief->setWordWrap(true);
        brief->setContentsMargins(0, 4, 0, 0);
        return brief;
    }
    if (!experience.description || experience.description->isEmpty())
        return nullptr;
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    m_description = *experience.description;
    m_descriptionLabel = grey({}, 14, holder);
    m_descriptionLabel->setWordWrap(true);
    column->addWidget(m_descriptionLabel);
    // The length is counted in UTF-16 units, not in lines as displayed. A text of exactly
    // foldingLength gets no button and is shown whole.
    if (m_description.size() > foldingLength) {
        m_showMore = new QPushButton(holder);
        m_showMore->setObjectName(QStringLiteral("showMoreButton"));
        m_showMore->setFlat(true);
        m_showMore->setCursor(Qt::PointingHandCursor);
        m_showMore->setFont(TextStyle::font(13, QFont::Medium));
        m_showMore->setStyleSheet(QStringLiteral("QPushButton { color: #E4865E; border: none; text-align: left; padding: 0; }"));
        connect(m_showMore, &QPushButton::clicked, this, [this] { setDescriptionExpanded(!m_isDescriptionExpanded); });
        column->addWidget(m_showMore, 0, Qt::AlignLeft);
    }
    // This comes last because it needs the label and also the button, if there is one: the button
    // decides whether the text starts folded, and it gets its first caption here.
    setDescriptionExpanded(false);
    return holder;
}

void ApolloExperienceItemView::setDescriptionExpanded(bool expanded)
{
    m_isDescriptionExpanded = expanded;
    // Without a button the text is never folded, as the reader would have no way to open it.
    const bool folded = !expanded && m_showMore;
    m_descriptionLabel->setText(m_description);
    // Top alignment makes the clipped label show the first lines; the default vertical centring
    // would show the middle of the text.
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Folding limits the height and leaves the text whole: with a line spacing of 17 the label
    // stops at 51 pixels. QWIDGETSIZE_MAX is Qt's value for no limit and lets it grow again.
    m_descriptionLabel->setMaximumHeight(folded ? m_descriptionLabel->fontMetrics().lineSpacing() * 3 : QWIDGETSIZE_MAX);
    if (m_showMore)
        m_showMore->setText(expanded ? tr("Show less") : tr("Show more"));
}

QWidget *ApolloExperienceItemView::keywordChips(const QStringList &keywords)
{
    auto *holder = new QWidget(this);
    auto *flow = new FlowLayout(holder, 6, 6);
    flow->setContentsMargins(0, 4, 0, 0);
    for (const QString &keyword : keywords) {
        auto *chip = new QLabel(keyword, holder);
        chip->setFont(TextStyle::font(11, QFont::Medium));
        chip->setStyleSheet(QStringLiteral("QLabel { background: #E5E5E5; color: #6B7280; border: 1px solid #D1D5DB;"
                                           " border-radius: 6px; padding: 4px 10px; }"));
        flow->addWidget(chip);
    }
    return holder;
}

QWidget *ApolloExperienceItemView::factsRow(const ParsedApolloExperience &experience)
{
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("companyFacts"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto *line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E5E5E5;"));
    column->addWidget(line);
    // The row is made without a parent and adopted by addLayout below; its widgets already belong
    // to holder.
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // The tests ask whether a value is present, not whether it is above zero, so a stored 0 gives
    // "0 employees". Funding is text that already has its unit, so "5M" becomes "$5M funding".
    if (experience.employees)
        row->addWidget(fact(QStringLiteral("person.2"), QString::number(*experience.employees) + tr(" employees"), holder));
    if (experience.funding)
        row->addWidget(fact(QStringLiteral("dollarsign.circle"), QStringLiteral("$") + *experience.funding + tr(" funding"), holder));
    if (experience.foundedYear)
        row->addWidget(fact(QStringLiteral("building.2"), tr("Founded ") + QString::number(*experience.foundedYear), holder));
    row->addStretch();
    column->addLayout(row);
    return holder;
}
