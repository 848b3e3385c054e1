/*
 * Builds the small widgets that outreach cards are put together from, and a text editor whose
 * height follows its text. The builder functions keep no state: they create, style and hand back,
 * and the caller places the result. Callbacks and texts needed later are copied into the widget's
 * handlers, so they outlast the call. The editor announces a new size hint on each text change,
 * which lets the surrounding layout resize it.
 */
#include "features/profile/editors/EditorParts.h"

#include "models/Palette.h"
#include "ui/ButtonText.h"
#include "ui/CompatiblePopover.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace EditorParts {

QIcon infoIconImage(const QString &symbol)
{
    return Icons::named(symbol, Palette::accentOrange());
}

QWidget *infoPopoverCard(const QString &title, const QStringList &texts)
{
    // Has no parent yet, so the caller takes over the card; the labels below belong to it.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("infoPopoverCard"));
    card->setFixedWidth(240);
    // HexArgb keeps the alpha, which plain name() would drop, turning the border opaque. Selecting
    // by object name keeps the border off the labels inside, since a QLabel is a QFrame too.
    card->setStyleSheet(QStringLiteral("#infoPopoverCard { background: #F4F4F4; border: 1px solid %1; border-radius: 8px; }")
                            .arg(Palette::withOpacity(Palette::accentOrange(), 0.3).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(TextStyle::label(title, 13, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), card));
    for (qsizetype index = 0; index < texts.size(); ++index) {
        // The last text is set apart only when others come before it: of three texts the third
        // turns grey, while a single text stays dark.
        const bool last = index == texts.size() - 1 && texts.size() > 1;
        QLabel *text = TextStyle::label(texts.at(index), 11, last ? QFont::Medium : QFont::Normal,
                                        colorFromHex(last ? QStringLiteral("6B7280") : QStringLiteral("111827")), card);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    return card;
}

QToolButton *infoButton(const QString &title, const QStringList &texts, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(infoIconImage(QStringLiteral("questionmark.circle.fill")));
    button->setIconSize({12, 12});
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    // The card builder may run after this function has returned, so it holds copies of title and
    // texts, not references.
    auto *popover = new CompatiblePopover(button, std::nullopt, [title, texts] { return infoPopoverCard(title, texts); });
    // With the popover as context object the connection ends when the popover is destroyed, so the
    // lambda cannot reach a dead pointer.
    QObject::connect(button, &QToolButton::clicked, popover, [popover] { popover->setShown(!popover->isShown()); });
    return button;
}

QLineEdit *cardTitleField(const QString &placeholder, int pixelSize, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setFont(TextStyle::font(pixelSize, QFont::DemiBold));
    field->setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: transparent; }"));
    return field;
}

QToolButton *moveHandle(QWidget *parent, const std::function<void(int offset)> &move)
{
    auto *handle = new QToolButton(parent);
    handle->setObjectName(QStringLiteral("moveHandle"));
    handle->setIcon(Icons::named(QStringLiteral("line.3.horizontal"), Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.6)));
    handle->setIconSize({14, 14});
    handle->setAutoRaise(true);
    handle->setPopupMode(QToolButton::InstantPopup);
    handle->setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    auto *moves = new QMenu(handle);
    // Both actions hold a copy of move for as long as the handle lives, so whatever the callback
    // captures has to live at least that long.
    moves->addAction(QStringLiteral("Move Up"), handle, [move] { move(-1); });
    moves->addAction(QStringLiteral("Move Down"), handle, [move] { move(1); });
    handle->setMenu(moves);
    return handle;
}

QPushButton *addItemButtonLabel(const QString &text, QWidget *parent)
{
    // A button takes "&" in its text as a shortcut mark, so the text goes through
    // ButtonText::literal to appear as written.
    auto *button = new QPushButton(Icons::named(QStringLiteral("plus.circle.fill"), Palette::accentOrange()),
                                   ButtonText::literal(text), parent);
    button->setFont(TextStyle::font(13, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #E4865E; padding: 8px 12px; background: %1; border: 1px solid %2; "
                                         "border-radius: 8px; }")
                              .arg(Palette::withOpacity(colorFromHex(QStringLiteral("F4F4F4")), 0.5).name(QColor::HexArgb),
                                   Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3).name(QColor::HexArgb)));
    return button;
}

} // namespace EditorParts

CardTextEditor::CardTextEditor(const QString &placeholder, int minimumHeight, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minimumHeight(minimumHeight)
{
    setPlaceholderText(placeholder);
    setFont(TextStyle::font(13));
    // Tab goes on to the next field instead of putting a tab character into the text.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setStyleSheet(QStringLiteral("QPlainTextEdit { color: #111827; background: %1; border: 1px solid %2; border-radius: 6px; padding: 4px; }")
                      .arg(Palette::withOpacity(Qt::white, 0.5).name(QColor::HexArgb),
                           Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.2).name(QColor::HexArgb)));
    QPalette colors = palette();
    colors.setColor(QPalette::PlaceholderText, Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.7));
    setPalette(colors);
    // Layouts remember the size hint. Without this call the box would keep its old height while
    // the text grows, and with the scroll bar off nothing would show that lines are hidden.
    connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

void CardTextEditor::showText(const QString &text)
{
    if (toPlainText() == text)
        return;
    // setPlainText puts the caret back at the start, so its position is saved here and restored
    // afterwards.
    const int caret = textCursor().position();
    setPlainText(text);
    QTextCursor cursor = textCursor();
    // characterCount includes the closing paragraph separator, so one less is the last valid
    // position: "abc" counts 4, and a caret saved at 10 lands at 3. An empty text counts 1 and
    // gives 0.
    cursor.setPosition(std::min<int>(caret, static_cast<int>(document()->characterCount() - 1)));
    setTextCursor(cursor);
}

QSize CardTextEditor::sizeHint() const
{
    const int lines = std::max(1, document()->lineCount());
    // With a line spacing of 16, three lines need 3 * 16 + 20 = 68, which wins over a minimum of
    // 60; a single line needs 36 and gets the 60.
    const int contentHeight = lines * fontMetrics().lineSpacing() + 20;
    return {QPlainTextEdit::sizeHint().width(), std::max(m_minimumHeight, contentHeight)};
}
