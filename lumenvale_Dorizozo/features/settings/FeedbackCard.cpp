/*
 * Draws a clickable card from child labels and opens the feedback form in a sheet over its window.
 * The guarded pointer to the sheet is the card's only record that a form is open: it blocks a
 * second one and becomes null when the closed sheet deletes itself.
 */
#include "features/settings/FeedbackCard.h"

#include "features/settings/FeedbackView.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/SheetDialog.h"
#include "ui/TextStyle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FeedbackCard::FeedbackCard(QWidget *parent)
    : QAbstractButton(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("feedbackCard"));
    setCursor(Qt::PointingHandCursor);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("sparkles"), {20, 20}, Palette::accentOrange(), devicePixelRatioF()));
    symbol->setFixedWidth(20);
    first->addWidget(symbol);
    first->addWidget(TextStyle::label(QStringLiteral("Share Feedback"), 13, QFont::Normal, colorFromHex(QStringLiteral("111827")), this));
    first->addStretch(1);
    m_column->addLayout(first);
    QLabel *second = TextStyle::label(QStringLiteral("Help make fundraising better"), 12, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), this);
    // The indent is the symbol's 20 pixels plus the row's spacing of 8, which puts this line under
    // the title's text.
    second->setContentsMargins(28, 0, 0, 0);
    m_column->addWidget(second);
    // Presses go through the labels to the card, which is the button. This must run after the
    // labels are created, since it covers those found now.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, &FeedbackCard::openForm);
}

QSize FeedbackCard::sizeHint() const
{
    return m_column->sizeHint();
}

// QAbstractButton leaves this pure virtual, so it has to exist; the labels do the visible drawing.
void FeedbackCard::paintEvent(QPaintEvent *)
{
}

void FeedbackCard::openForm()
{
    if (m_sheet)
        return;
    auto *dialog = new SheetDialog(window());
    dialog->setObjectName(QStringLiteral("feedbackSheet"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form's close button and its own dismissal after a stored submission both end in the
    // dialog's reject.
    auto *form = new FeedbackView([dialog] { dialog->reject(); }, dialog);
    connect(form, &FeedbackView::dismissRequested, dialog, &QDialog::reject);
    layout->addWidget(form);
    // The form is set as the guard before the sheet is presented, so it is in place from the
    // moment the founder can type.
    dialog->setGuard(form);
    m_sheet = dialog;
    dialog->present();
}
