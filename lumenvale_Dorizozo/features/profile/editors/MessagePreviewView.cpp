#include "features/profile/editors/MessagePreviewView.h"

#include "features/profile/editors/EditorParts.h"
#include "models/CanonicalText.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

MessagePreviewView::MessagePreviewView(QWidget *parent)
    : QWidget(parent)
    , m_text(TextStyle::label(QString(), 13, QFont::Normal, colorFromHex(QStringLiteral("111827")), this))
    , m_box(new QFrame(this))
    , m_counter(TextStyle::label(QString(), 10, QFont::Normal, Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.7), this))
{
    setObjectName(QStringLiteral("messagePreview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(8);

    auto *caption = new QHBoxLayout;
    caption->setContentsMargins(4, 0, 0, 0);
    caption->setSpacing(6);
    caption->addWidget(TextStyle::label(QStringLiteral("Live Preview"), 13, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), this));
    caption->addWidget(EditorParts::infoButton(
        QStringLiteral("Live Preview"), {QStringLiteral("Shows how your complete message will look. Updates as you edit the examples above.")}, this));
    caption->addStretch();
    layout->addLayout(caption);

    m_box->setObjectName(QStringLiteral("previewBox"));
    auto *boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    m_text->setObjectName(QStringLiteral("previewText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->installEventFilter(this);
    boxLayout->addWidget(m_text, 1);
    layout->addWidget(m_box);

    m_counter->setObjectName(QStringLiteral("previewCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setContentsMargins(0, 0, 8, 0);
    layout->addWidget(m_counter);
}

void MessagePreviewView::setBlocks(const QList<MessageBlock> &blocks, bool isConnectionRequest)
{
    const QString preview = combinedPreviewText(blocks, isConnectionRequest);
    const int total = totalCharacters(blocks);
    const bool overLimit = isConnectionRequest && total > connectionRequestLimit;
    m_text->setText(preview.isEmpty() ? placeholder : preview);
    QFont font = TextStyle::font(13);
    font.setItalic(preview.isEmpty());
    m_text->setFont(font);
    TextStyle::apply(m_text, 13, QFont::Normal, colorFromHex(preview.isEmpty() ? QStringLiteral("D1D5DB") : QStringLiteral("111827")));
    m_text->setFont(font);
    holdPreviewLines();
    const QColor border = overLimit ? QColor(Qt::red) : Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.25);
    m_box->setStyleSheet(QStringLiteral("#previewBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(Palette::withOpacity(Qt::white, 0.6).name(QColor::HexArgb), border.name(QColor::HexArgb)));
    m_counter->setVisible(isConnectionRequest);
    m_counter->setText(QStringLiteral("%1/%2").arg(total).arg(connectionRequestLimit));
    TextStyle::apply(m_counter, 10, QFont::Normal,
                     overLimit ? QColor(Qt::red) : Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.7));
}

bool MessagePreviewView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->oldSize().width() != m_text->width())
        holdPreviewLines();
    return QWidget::eventFilter(watched, event);
}

void MessagePreviewView::holdPreviewLines()
{
    if (m_text->width() <= 0)
        return;
    // A label's height for a width is never less than its minimum height: ask it without one.
    m_text->setMinimumHeight(0);
    m_text->setMinimumHeight(m_text->heightForWidth(m_text->width()));
}

QString MessagePreviewView::combinedPreviewText(const QList<MessageBlock> &blocks, bool isConnectionRequest)
{
    QStringList examples;
    for (const MessageBlock &block : blocks) {
        const QString example = block.example.trimmed();
        if (!example.isEmpty())
            examples.append(example);
    }
    if (!isConnectionRequest)
        return examples.join(QStringLiteral("\n\n"));
    return CanonicalText::leadingCharacters(examples.join(QLatin1Char(' ')), connectionRequestLimit);
}

int MessagePreviewView::totalCharacters(const QList<MessageBlock> &blocks)
{
    int total = 0;
    for (const MessageBlock &block : blocks)
        total += CanonicalText::characterCount(block.example);
    return total;
}
