/*
 * Builds a card with a header that stays visible and a body that folds away, and ties its fields
 * to strings the caller owns. User edits are written to the string first and then reported, so
 * whoever handles the report finds the new text there. Moves and deletions are only requested by
 * signal, with the block's id.
 */
#include "features/profile/editors/BlockCard.h"

#include "features/profile/editors/CardControls.h"
#include "features/profile/editors/EditorParts.h"
#include "models/Palette.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

BlockCard::BlockCard(const Look &look, QWidget *parent)
    : QFrame(parent)
    , m_arrow(new CollapseArrowButton(look.arrowDiameter, look.arrowChevronSize, look.arrowHelpTexts, this))
    , m_title(EditorParts::cardTitleField(look.titlePlaceholder, 14, this))
    , m_body(new QWidget(this))
{
    setObjectName(look.cardName);
    // HexArgb keeps the opacity in the colour's name; the default format would drop it.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                      .arg(look.cardName, Palette::withOpacity(colorFromHex(QStringLiteral("F4F4F4")), 0.8).name(QColor::HexArgb),
                           Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    m_arrow->setObjectName(QStringLiteral("collapseArrow"));
    header->addWidget(m_arrow);
    // The id is asked for when the handle is used, not while the card is being constructed.
    header->addWidget(EditorParts::moveHandle(this, [this](int offset) { Q_EMIT moveRequested(blockId(), offset); }));
    header->addSpacing(8);
    m_title->setObjectName(look.titleName);
    header->addWidget(m_title, 1);
    auto *remove = new HoverDeleteButton(12, this);
    remove->setObjectName(look.deleteName);
    header->addWidget(remove);
    layout->addLayout(header);

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    layout->addWidget(m_body);
    m_body->setVisible(false);

    connect(m_arrow, &QAbstractButton::clicked, this, &BlockCard::toggleCollapsed);
    connect(remove, &QAbstractButton::clicked, this, [this] { Q_EMIT deleteRequested(blockId()); });
}

void BlockCard::toggleCollapsed()
{
    m_collapsed = !m_collapsed;
    m_arrow->setCollapsed(m_collapsed);
    m_body->setVisible(!m_collapsed);
}

// The cast holds because the constructor gives the body a QVBoxLayout; that layout must not be
// exchanged for another kind.
QVBoxLayout *BlockCard::bodyLayout() const
{
    return static_cast<QVBoxLayout *>(m_body->layout());
}

// The string must outlive the card, as its address is kept. textEdited fires for typing and not
// for setText, so showTitle causes no report.
void BlockCard::keepTitleIn(QString *text)
{
    connect(m_title, &QLineEdit::textEdited, this, [this, text](const QString &typed) {
        *text = typed;
        reportBlockEdited();
    });
}

void BlockCard::keepEditorIn(CardTextEditor *editor, QString *text)
{
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, text] {
        // textChanged also fires when code sets the text. If the string was updated first, the two
        // are equal and nothing is reported.
        if (editor->toPlainText() == *text)
            return;
        *text = editor->toPlainText();
        reportBlockEdited();
    });
}

void BlockCard::showTitle(const QString &title)
{
    // Setting an equal text would still move the cursor to the end while the user types.
    if (m_title->text() != title)
        m_title->setText(title);
}
