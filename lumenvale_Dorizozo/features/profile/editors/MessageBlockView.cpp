#include "features/profile/editors/MessageBlockView.h"

#include "features/profile/editors/CardControls.h"
#include "features/profile/editors/EditorParts.h"
#include "features/profile/editors/MessagePreviewView.h"
#include "models/Palette.h"
#include "ui/CanonicalText.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    : QFrame(parent)
    , m_block(block)
    , m_isConnectionRequest(isConnectionRequest)
    , m_arrow(new CollapseArrowButton(24, 10, {QStringLiteral("Click to expand block details"), QStringLiteral("Click to collapse block details")}, this))
    , m_type(EditorParts::cardTitleField(QStringLiteral("Block Type (e.g., Greeting, Intro, Personalization, Achievements, CTA)"), 14, this))
    , m_body(new QWidget(this))
    , m_instructions(new CardTextEditor(
          QStringLiteral("Example: 'Write a personalized greeting mentioning the investor's recent work or company'"), 40, m_body))
    , m_example(new CardTextEditor(QStringLiteral("Example: 'Hi [First Name], I noticed your work at [Company Name] and wanted to connect'"), 30,
                                   m_body))
    , m_counter(new QLabel(m_body))
{
    setObjectName(QStringLiteral("messageBlockCard"));
    setStyleSheet(QStringLiteral("#messageBlockCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(Palette::withOpacity(colorFromHex(QStringLiteral("F4F4F4")), 0.8).name(QColor::HexArgb),
                           Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    m_arrow->setObjectName(QStringLiteral("collapseArrow"));
    header->addWidget(m_arrow);
    header->addWidget(EditorParts::moveHandle(this, [this](int offset) { Q_EMIT moveRequested(m_block.id, offset); }));
    header->addSpacing(8);
    m_type->setObjectName(QStringLiteral("blockType"));
    header->addWidget(m_type, 1);
    auto *remove = new HoverDeleteButton(12, this);
    remove->setObjectName(QStringLiteral("deleteBlock"));
    header->addWidget(remove);
    layout->addLayout(header);

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    body->addWidget(blockSectionCaption(QStringLiteral("Instructions for AI"), QStringLiteral("Instructions for AI"),
                                        {QStringLiteral("Tell the AI what to write for this block. AI knows both the investor and your company profile."),
                                         QStringLiteral("Example: \"Write a friendly greeting mentioning the investor's work.\"")},
                                        m_body));
    m_instructions->setObjectName(QStringLiteral("blockInstructions"));
    body->addWidget(m_instructions);
    body->addSpacing(8);
    body->addWidget(blockSectionCaption(QStringLiteral("Example Output Style"), QStringLiteral("Example Output Style"),
                                        {QStringLiteral("Write the message as you want it. Use [First Name] for placeholders. AI will personalize with real data."),
                                         QStringLiteral("Example: \"Hi [First Name], I noticed your work at [Company Name].\"")},
                                        m_body));
    m_example->setObjectName(QStringLiteral("blockExample"));
    body->addWidget(m_example);
    m_counter->setObjectName(QStringLiteral("exampleCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setContentsMargins(0, 0, 8, 0);
    body->addWidget(m_counter);
    layout->addWidget(m_body);
    m_body->setVisible(false);

    connect(m_arrow, &QAbstractButton::clicked, this, &MessageBlockView::toggleCollapsed);
    connect(remove, &QAbstractButton::clicked, this, [this] { Q_EMIT deleteRequested(m_block.id); });
    connect(m_type, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_block.type = text;
        Q_EMIT blockEdited(m_block);
    });
    connect(m_instructions, &QPlainTextEdit::textChanged, this, [this] {
        if (m_instructions->toPlainText() == m_block.instructions)
            return;
        m_block.instructions = m_instructions->toPlainText();
        Q_EMIT blockEdited(m_block);
    });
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

void MessageBlockView::toggleCollapsed()
{
    m_collapsed = !m_collapsed;
    m_arrow->setCollapsed(m_collapsed);
    m_body->setVisible(!m_collapsed);
}

void MessageBlockView::showBlock()
{
    if (m_type->text() != m_block.type)
        m_type->setText(m_block.type);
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
    Q_EMIT blockEdited(m_block);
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
