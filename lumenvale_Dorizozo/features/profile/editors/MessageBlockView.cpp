#include "features/profile/editors/MessageBlockView.h"

#include "features/profile/editors/EditorParts.h"
#include "features/profile/editors/MessagePreviewView.h"
#include "models/CanonicalText.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *blockSectionCaption(const QString &caption, const QString &infoTitle, const QStringList &infoTexts, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(TextStyle::label(caption, 13, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), row));
    layout->addWidget(EditorParts::infoButton(infoTitle, infoTexts, row));
    layout->addStretch();
    return row;
}

} // namespace

MessageBlockView::MessageBlockView(const MessageBlock &block, bool isConnectionRequest, QWidget *parent)
    : BlockCard({QStringLiteral("messageBlockCard"), 24, 10,
                 {QStringLiteral("Click to expand block details"), QStringLiteral("Click to collapse block details")},
                 QStringLiteral("blockType"), QStringLiteral("Block Type (e.g., Greeting, Intro, Personalization, Achievements, CTA)"),
                 QStringLiteral("deleteBlock")},
                parent)
    , m_block(block)
    , m_isConnectionRequest(isConnectionRequest)
    , m_instructions(new CardTextEditor(
          QStringLiteral("Example: 'Write a personalized greeting mentioning the investor's recent work or company'"), 40, body()))
    , m_example(new CardTextEditor(QStringLiteral("Example: 'Hi [First Name], I noticed your work at [Company Name] and wanted to connect'"), 30,
                                   body()))
    , m_counter(new QLabel(body()))
{
    QVBoxLayout *layout = bodyLayout();
    layout->addWidget(blockSectionCaption(QStringLiteral("Instructions for AI"), QStringLiteral("Instructions for AI"),
                                          {QStringLiteral("Tell the AI what to write for this block. AI knows both the investor and your company profile."),
                                           QStringLiteral("Example: \"Write a friendly greeting mentioning the investor's work.\"")},
                                          body()));
    m_instructions->setObjectName(QStringLiteral("blockInstructions"));
    layout->addWidget(m_instructions);
    layout->addSpacing(8);
    layout->addWidget(blockSectionCaption(QStringLiteral("Example Output Style"), QStringLiteral("Example Output Style"),
                                          {QStringLiteral("Write the message as you want it. Use [First Name] for placeholders. AI will personalize with real data."),
                                           QStringLiteral("Example: \"Hi [First Name], I noticed your work at [Company Name].\"")},
                                          body()));
    m_example->setObjectName(QStringLiteral("blockExample"));
    layout->addWidget(m_example);
    m_counter->setObjectName(QStringLiteral("exampleCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setContentsMargins(0, 0, 8, 0);
    layout->addWidget(m_counter);

    keepTitleIn(&m_block.type);
    keepEditorIn(m_instructions, &m_block.instructions);
    connect(m_example, &QPlainTextEdit::textChanged, this, &MessageBlockView::applyExampleEdit);
    showBlock();
}

void MessageBlockView::setBlock(const MessageBlock &block)
{
    if (block.id == m_block.id && block.type == m_block.type && block.instructions == m_block.instructions && block.example == m_block.example)
        return;
    m_block = block;
    showBlock();
}

void MessageBlockView::setConnectionRequest(bool isConnectionRequest)
{
    m_isConnectionRequest = isConnectionRequest;
    updateCounter();
}

void MessageBlockView::reportBlockEdited()
{
    Q_EMIT blockEdited(m_block);
}

void MessageBlockView::showBlock()
{
    showTitle(m_block.type);
    const QSignalBlocker instructionsBlocker(m_instructions);
    const QSignalBlocker exampleBlocker(m_example);
    m_instructions->showText(m_block.instructions);
    m_example->showText(m_block.example);
    updateCounter();
}

void MessageBlockView::applyExampleEdit()
{
    QString example = m_example->toPlainText();
    if (example == m_block.example)
        return;
    if (m_isConnectionRequest && CanonicalText::characterCount(example) > MessagePreviewView::connectionRequestLimit) {
        example = CanonicalText::leadingCharacters(example, MessagePreviewView::connectionRequestLimit);
        const QSignalBlocker blocker(m_example);
        m_example->showText(example);
    }
    m_block.example = example;
    updateCounter();
    reportBlockEdited();
}

void MessageBlockView::updateCounter()
{
    const int count = CanonicalText::characterCount(m_block.example);
    m_counter->setVisible(m_isConnectionRequest);
    m_counter->setText(QStringLiteral("%1/%2").arg(count).arg(MessagePreviewView::connectionRequestLimit));
    TextStyle::apply(m_counter, 10, QFont::Normal,
                     count > MessagePreviewView::connectionRequestLimit ? QColor(Qt::red)
                                                                         : Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.7));
}
