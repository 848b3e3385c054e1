/*
 * Builds the styled widgets that the detail cards are put together from. The functions hold no
 * state: they set up a widget under the given parent, which owns it, and hand it back for the
 * caller to place. Opening and closing is shared work: the caller shows or hides its content and
 * calls setDisclosureOpen() for the chevron.
 */
#include "features/detail/DetailParts.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace DetailParts {

// The stack pointer must not be null. The layout is installed on the card, so a caller can get the
// card back from the stack's parentWidget().
CardFrame *sectionCard(const QString &objectName, int padding, int spacing, QVBoxLayout **stack, QWidget *parent)
{
    auto *card = new CardFrame(parent, Palette::withOpacity(Palette::lightGray(), 0.5), Qt::transparent, 24);
    card->setObjectName(objectName);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    *stack = layout;
    return card;
}

QLabel *wrappedText(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = TextStyle::label(text, pixelSize, weight, color, parent);
    label->setWordWrap(true);
    // Plain text keeps QLabel from guessing the format and rendering markup that happens to stand
    // in the data.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *failureNotice(const QString &objectName, QWidget *parent)
{
    auto *label = TextStyle::label({}, 12, QFont::Medium, Palette::systemRed(), parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // The label starts without text; whoever owns the notice sets the text and shows it.
    label->hide();
    return label;
}

QPushButton *disclosureButton(const QString &objectName, const QString &title, int pixelSize, QFont::Weight weight,
                              const QColor &color, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(TextStyle::font(pixelSize, weight));
    // A button draws its icon before the title; reversing the direction puts the chevron after it.
    // Layouts mirror the alignment of such a widget, so a caller that wants it at the left must
    // add Qt::AlignAbsolute.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: right; }").arg(color.name()));
    // The chevron is slightly smaller than the text: 14 for a title of 16.
    button->setIconSize({pixelSize - 2, pixelSize - 2});
    setDisclosureOpen(button, false);
    return button;
}

void setDisclosureOpen(QPushButton *button, bool open)
{
    button->setIcon(Icons::named(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), Palette::steelGray()));
}

QToolButton *linkButton(const QString &objectName, const QUrl &url, const QString &icon, int size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::named(icon, Palette::steelGray()));
    button->setIconSize({size, size});
    button->setToolTip(url.toString());
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // The address is captured by value, because the reference is gone by the time of a click.
    QObject::connect(button, &QToolButton::clicked, button, [url] { WebLinks::open(url); });
    return button;
}

} // namespace DetailParts
