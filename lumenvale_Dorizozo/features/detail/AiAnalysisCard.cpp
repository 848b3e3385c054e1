/*
 * Builds the analysis card in one pass from an Investor, which is read during construction and not
 * kept, so a changed investor needs a new card. Highlights, recommendation, reason and rationale
 * are stacked in that order, and each can be missing, depending on enrichment data, the founder's
 * own messages and empty text. The helpers at the top make the captioned blocks and bullet rows
 * that the member functions fill. Afterwards only the rationale changes, when its button folds it
 * open or shut.
 */
#include "features/detail/AiAnalysisCard.h"

#include "features/detail/AspectRationale.h"
#include "features/detail/DetailParts.h"
#include "features/detail/MatchScore.h"
#include "models/Investor.h"
#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/FlowLayout.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the block and hands its layout back through stack, so the caller can go on adding rows.
// The widget owns the layout, which is why callers keep neither beyond the building.
QWidget *analysisBlock(int spacing, QVBoxLayout **stack, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    *stack = layout;
    return block;
}

QLabel *analysisCaption(const QString &text, QWidget *parent)
{
    return DetailParts::wrappedText(text, 12, QFont::Normal, Palette::steelGray(), parent);
}

QWidget *bulletRow(const QString &line, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(12);
    auto *bullet = DetailParts::wrappedText(QStringLiteral("•"), 15, QFont::Normal, Palette::accentOrange(), row);
    bullet->setFixedWidth(8);
    layout->addWidget(bullet, 0, Qt::AlignTop);
    // Drops the line's own mark, since the orange bullet replaces it: "- Knows the market" becomes
    // "Knows the market". This relies on the line having passed isBulletLine; on other text the
    // first letter would be lost.
    const QString text = line.mid(1).trimmed();
    layout->addWidget(DetailParts::wrappedText(text, 15, QFont::Normal, Palette::inkBlack(), row), 1);
    return row;
}

// The verdict; without a score there is none, and the words say how to get one.
QLabel *verdictText(const std::optional<QString> &verdict, QWidget *parent)
{
    if (!verdict) {
        QLabel *unscored = DetailParts::wrappedText(AiAnalysisCard::notScoredText, 14, QFont::Normal, Palette::steelGray(), parent);
        unscored->setObjectName(QStringLiteral("notScoredText"));
        return unscored;
    }
    QLabel *shown = DetailParts::wrappedText(*verdict, 14, QFont::Medium, Palette::inkBlack(), parent);
    shown->setObjectName(QStringLiteral("recommendationText"));
    return shown;
}

bool isBulletLine(const QString &line)
{
    // Each accepted mark is a single QChar, which is what lets bulletRow cut off exactly one.
    return line.startsWith(QLatin1Char('-')) || line.startsWith(QLatin1Char('*')) || line.startsWith(QStringLiteral("•"));
}

} // namespace

AiAnalysisCard::AiAnalysisCard(const Investor &investor, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *stack = nullptr;
    outer->addWidget(DetailParts::sectionCard(QStringLiteral("aiAnalysisCard"), 24, 20, &stack, this));
    // sectionCard hands out the card's inner layout, and its parent widget serves as the parent of
    // the labels made here. The blocks from the member functions start as children of this widget
    // and are moved under the card when the layout takes them.
    QWidget *card = stack->parentWidget();
    stack->addWidget(DetailParts::wrappedText(tr("AI Analysis"), 20, QFont::DemiBold, Palette::inkBlack(), card));

    auto *blocks = new QVBoxLayout;
    blocks->setSpacing(12);
    stack->addLayout(blocks);
    const bool enriched = investor.hasApolloData();
    if (enriched && !investor.matchingKeywords.isEmpty())
        blocks->addWidget(highlightsBlock(investor.matchingKeywords));

    // A row with the founder's own messages stores a marker and a stand-in score, no research: it
    // gets no recommendation, and the note says what it is.
    const bool ownMessages = investor.hasOwnMessages();
    if (!ownMessages) {
        QVBoxLayout *recommendation = nullptr;
        blocks->addWidget(analysisBlock(4, &recommendation, card));
        recommendation->addWidget(analysisCaption(tr("Recommendation"), card));
        recommendation->addWidget(verdictText(MatchScore::recommendation(investor.finalSimilarityScore()), card));
    }
    // Own messages come first, then the full reason for an enriched investor, and the short one
    // otherwise. The caption below depends on enrichment alone. An unenriched investor with an
    // empty shortReason gets no reason block, but can still get the rationale.
    const QString reason = ownMessages ? Investor::ownMessagesReasonText : enriched ? investor.reasonToInvest : investor.shortReason;
    if (!reason.isEmpty())
        blocks->addWidget(reasonBlock(enriched ? tr("Why Match") : tr("Quick Note"), reason));
    // Here reasonToInvest has not been shown yet, because the block above used shortReason. In the
    // other cases the rationale button and content stay null, so code using those members has to
    // check them.
    if (!enriched && !ownMessages)
        blocks->addWidget(rationaleBlock(investor.reasonToInvest));
}

QWidget *AiAnalysisCard::highlightsBlock(const QStringList &keywords)
{
    QVBoxLayout *stack = nullptr;
    QWidget *block = analysisBlock(8, &stack, this);
    block->setObjectName(QStringLiteral("matchingHighlights"));
    stack->addWidget(analysisCaption(tr("Matching Highlights"), block));
    auto *chips = new QWidget(block);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &keyword : keywords) {
        auto *chip = new QLabel(keyword, chips);
        chip->setFont(TextStyle::font(12, QFont::Medium));
        chip->setStyleSheet(QStringLiteral("QLabel { background: rgba(228,134,94,0.15); color: #E4865E; border-radius: 8px; padding: 6px 12px; }"));
        flow->addWidget(chip);
    }
    stack->addWidget(chips);
    return block;
}

QWidget *AiAnalysisCard::reasonBlock(const QString &label, const QString &reason)
{
    QVBoxLayout *stack = nullptr;
    QWidget *block = analysisBlock(4, &stack, this);
    block->setObjectName(QStringLiteral("reasonBlock"));
    stack->addWidget(analysisCaption(label, block));
    // The "•" decides whether the text is treated as a list at all. A reason whose lines start
    // with "-" alone stays one wrapped paragraph, although isBulletLine would accept those lines.
    if (!reason.contains(QStringLiteral("•"))) {
        stack->addWidget(DetailParts::wrappedText(reason, 15, QFont::Normal, Palette::inkBlack(), block));
        return block;
    }
    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    // Lines without a mark, such as an introduction before the bullets, become plain paragraphs in
    // their original place in the list.
    for (const QString &line : AspectRationale::reasonBulletLines(reason)) {
        if (isBulletLine(line))
            list->addWidget(bulletRow(line, block));
        else
            list->addWidget(DetailParts::wrappedText(line, 15, QFont::Normal, Palette::inkBlack(), block));
    }
    stack->addLayout(list);
    return block;
}

QWidget *AiAnalysisCard::rationaleBlock(const QString &reasonToInvest)
{
    QVBoxLayout *stack = nullptr;
    QWidget *block = analysisBlock(4, &stack, this);
    stack->addWidget(analysisCaption(tr("Rationale"), block));
    m_rationaleButton = DetailParts::disclosureButton(QStringLiteral("rationaleButton"), tr("Show detailed aspect analysis"), 12,
                                                      QFont::Normal, Palette::steelGray(), block);
    stack->addWidget(m_rationaleButton, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    // The content comes back without a parent, so it is given one at once; that settles its
    // ownership and keeps it from being a window of its own. The explicit hide makes it stay
    // closed when the card is shown.
    m_rationaleContent = rationaleContent(reasonToInvest);
    m_rationaleContent->setParent(block);
    m_rationaleContent->hide();
    stack->addWidget(m_rationaleContent);
    connect(m_rationaleButton, &QPushButton::clicked, this, [this] {
        // isVisibleTo asks whether the content would show if this card did, so the answer does not
        // depend on the card being on screen. On the first click it is false, open becomes true,
        // and the button's look is then set from the same value.
        const bool open = !m_rationaleContent->isVisibleTo(this);
        m_rationaleContent->setVisible(open);
        DetailParts::setDisclosureOpen(m_rationaleButton, open);
    });
    return block;
}

QWidget *AiAnalysisCard::rationaleContent(const QString &reasonToInvest)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("rationaleContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(12);
    // The content has three forms: a grey note for empty text, the raw text when it cannot be
    // parsed, and otherwise one title and text pair per aspect.
    if (reasonToInvest.isEmpty()) {
        column->addWidget(DetailParts::wrappedText(tr("No detailed rationale provided."), 15, QFont::Normal, Palette::steelGray(), content));
        return content;
    }
    const std::optional<QMap<QString, QString>> rationale = AspectRationale::parseRationale(reasonToInvest);
    // Text that does not parse is shown as it stands, so the reader still gets the reason.
    if (!rationale) {
        column->addWidget(DetailParts::wrappedText(reasonToInvest, 15, QFont::Normal, Palette::inkBlack(), content));
        return content;
    }
    // shownAspects settles which aspects appear, in what order and under which titles; an empty
    // result leaves the content blank.
    for (const auto &[title, text] : AspectRationale::shownAspects(*rationale)) {
        auto *aspect = new QVBoxLayout;
        aspect->setSpacing(3);
        aspect->addWidget(DetailParts::wrappedText(title, 12, QFont::Medium, Palette::inkBlack(), content));
        aspect->addWidget(DetailParts::wrappedText(text, 15, QFont::Normal, Palette::inkBlack(), content));
        column->addLayout(aspect);
    }
    return content;
}
