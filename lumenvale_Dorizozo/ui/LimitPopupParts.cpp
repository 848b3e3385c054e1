/*
 * Assembles a modal card for popups about limits, with an icon, a title, a message and buttons on
 * a dimmed backdrop. LimitPopupView supplies the steps: buildCard() creates the card and returns
 * its main column, to which addButtonRow() or other widgets are then added. closeThen() dismisses
 * the popup before running what a button asked for. The free functions provide the matching icon
 * and button styles.
 */
#include "ui/LimitPopupParts.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/PillButton.h"
#include "ui/PopupParts.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int limitPopupCardWidth = 450;
constexpr int limitPopupCardPadding = 32;
// Comes to 450 - 64 - 20 = 366: the card less its padding, with 10 more pixels free on either side
// of the text.
constexpr int limitPopupTextWidth = limitPopupCardWidth - 2 * limitPopupCardPadding - 2 * 10;

QLabel *limitPopupText(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color)
{
    QLabel *label = TextStyle::label(text, pixelSize, weight, color, nullptr);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The height of wrapped text depends on its width, so fixing the width lets the layout reserve
    // the right number of lines.
    label->setFixedWidth(limitPopupTextWidth);
    return label;
}

} // namespace

namespace LimitPopupParts {

QWidget *limitPopupIcon(int size, int symbolSize, const QString &systemImageName, QWidget *parent)
{
    return PopupParts::iconDisc(systemImageName, parent, size, symbolSize);
}

PillButton *filledPopupButton(const QString &title, int height, int cornerRadius)
{
    return new PillButton(title, {Palette::accentOrange(), Palette::pureWhite(), cornerRadius, 16, QFont::DemiBold, height});
}

PillButton *mutedPopupButton(const QString &title)
{
    return new PillButton(title, {Palette::withOpacity(Palette::coolGray(), 0.3), Palette::withOpacity(Palette::pureWhite(), 0.8), 10, 16,
                                  QFont::DemiBold, 48});
}

} // namespace LimitPopupParts

// An alpha of 153 out of 255 dims the host by 60 percent. Clicks on the dimmed area leave the
// popup open.
LimitPopupView::LimitPopupView(QWidget *host)
    : OverlayHost(host, QColor(0, 0, 0, 153))
{
    setClosesOnBackdropClick(false);
}

void LimitPopupView::closeThen(const std::function<void()> &action)
{
    // The popup is told to close first, so the action starts after that request, for instance when
    // it presents another overlay. An empty action just closes.
    setPresented(false);
    if (action)
        action();
}

// Returns the card's main column, spaced by 24, and stores the tighter title and message column in
// texts, so a caller can add lines under the message. texts is written without a check and must
// not be null.
QVBoxLayout *LimitPopupView::buildCard(const QString &badgeSymbol, const QString &title, const QString &message, QVBoxLayout **texts)
{
    auto *card = new CardFrame(nullptr, PopupParts::darkCardFill(), PopupParts::darkCardBorder(), 20);
    card->setFixedWidth(limitPopupCardWidth);
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(limitPopupCardPadding, limitPopupCardPadding, limitPopupCardPadding, limitPopupCardPadding);
    stack->setSpacing(24);
    stack->addWidget(LimitPopupParts::limitPopupIcon(60, 28, badgeSymbol), 0, Qt::AlignHCenter);

    auto *textStack = new QVBoxLayout;
    textStack->setSpacing(12);
    QLabel *titleLabel = limitPopupText(title, 22, QFont::Bold, Palette::pureWhite());
    titleLabel->setObjectName(QStringLiteral("limitPopupTitle"));
    textStack->addWidget(titleLabel, 0, Qt::AlignHCenter);
    QLabel *messageLabel = limitPopupText(message, 15, QFont::Normal, Palette::steelGray());
    messageLabel->setObjectName(QStringLiteral("limitPopupMessage"));
    textStack->addWidget(messageLabel, 0, Qt::AlignHCenter);
    stack->addLayout(textStack);
    *texts = textStack;
    setCard(card);
    return stack;
}

void LimitPopupView::addButtonRow(QVBoxLayout *stack, PillButton *left, PillButton *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // Equal stretch factors share the row's spare width evenly between the two buttons.
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    stack->addLayout(row);
}
