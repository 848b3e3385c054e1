/*
 * Lays out a card with three password entries, an error line, a success line and two buttons, and
 * leaves the form's rules to the view model it creates. Typing goes to the view model's setters,
 * and stateChanged runs refresh, which sets the texts, the button and the result lines from the
 * view model's state. The sheet cannot close by itself: dismiss rejects the dialog it sits in,
 * whether the close icon, Cancel or the view model asks for it.
 */
#include "features/settings/PasswordChangeView.h"

#include "features/settings/DorizozoTextFieldStyle.h"
#include "features/settings/PasswordChangeViewModel.h"
#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The view model is created before any widget because the fields and buttons connect to it while
// they are built. As a child of this view it is deleted with it.
PasswordChangeView::PasswordChangeView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new PasswordChangeViewModel(this))
{
    setObjectName(QStringLiteral("passwordChangeView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardFrame(this, Palette::pureWhite(), Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3), 16);
    card->setFixedWidth(400);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 8);
    header->addWidget(TextStyle::label(QStringLiteral("Change Password"), 20, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), card));
    header->addStretch(1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("passwordCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(Icons::named(QStringLiteral("xmark"), colorFromHex(QStringLiteral("6B7280"))));
    close->setIconSize({16, 16});
    // The close icon only dismisses. Unlike Cancel it does not call cancel() on the view model, so
    // entries held so far are not released.
    connect(close, &QToolButton::clicked, this, &PasswordChangeView::dismiss);
    header->addWidget(close);
    column->addLayout(header);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(16);
    // Builds one titled entry and ties it to the given setter. textEdited fires for the user's
    // typing but not for setText, so texts written by refresh are not sent back to the view model.
    // The line edit is returned because refresh needs it later.
    const auto addField = [&](const QString &title, const QString &name, void (PasswordChangeViewModel::*setter)(const QString &)) {
        auto *entry = new DorizozoTextFieldStyle(title, card);
        entry->field()->setObjectName(name);
        connect(entry->field(), &QLineEdit::textEdited, m_viewModel, setter);
        fields->addWidget(entry);
        return entry->field();
    };
    m_currentField = addField(QStringLiteral("Current Password"), QStringLiteral("currentPasswordField"), &PasswordChangeViewModel::setCurrentPassword);
    m_newField = addField(QStringLiteral("New Password"), QStringLiteral("newPasswordField"), &PasswordChangeViewModel::setNewPassword);
    m_confirmField = addField(QStringLiteral("Confirm New Password"), QStringLiteral("confirmPasswordField"), &PasswordChangeViewModel::setConfirmPassword);
    m_error = TextStyle::label(QString(), 14, QFont::Normal, Palette::systemRed(), card);
    m_error->setObjectName(QStringLiteral("passwordError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(0, 8, 0, 0);
    fields->addWidget(m_error);
    m_success = new QWidget(card);
    m_success->setObjectName(QStringLiteral("passwordSuccess"));
    auto *successRow = new QHBoxLayout(m_success);
    successRow->setContentsMargins(0, 8, 0, 0);
    auto *check = new QLabel(m_success);
    check->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), {14, 14}, Palette::systemGreen(), devicePixelRatioF()));
    successRow->addWidget(check);
    successRow->addWidget(TextStyle::label(QStringLiteral("Password successfully changed!"), 14, QFont::Normal, Palette::systemGreen(), m_success));
    successRow->addStretch(1);
    fields->addWidget(m_success);
    column->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), card);
    cancel->setObjectName(QStringLiteral("passwordCancelButton"));
    cancel->setFont(TextStyle::font(14, QFont::Medium));
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #F4F4F4; padding: 12px 24px; border: none; border-radius: 8px; }"));
    // The held entries are released before the dialog closes, so giving up here differs from using
    // the close icon.
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_viewModel->cancel();
        dismiss();
    });
    buttons->addWidget(cancel);
    m_change = new QPushButton(card);
    m_change->setObjectName(QStringLiteral("changePasswordSubmit"));
    m_change->setMinimumWidth(150);
    m_change->setFont(TextStyle::font(14, QFont::Medium));
    // Push buttons in a dialog are auto-default unless told otherwise; this keeps the submit
    // button from becoming the dialog's default on its own.
    m_change->setAutoDefault(false);
    // The layout sits inside the button, so the spinner appears in the middle of it. refresh
    // empties the button's text while the spinner is visible, which keeps the two from
    // overlapping.
    auto *spinnerRow = new QHBoxLayout(m_change);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(m_change, 16, colorFromHex(QStringLiteral("111827")));
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_change, &QPushButton::clicked, m_viewModel, &PasswordChangeViewModel::changePassword);
    buttons->addWidget(m_change);
    column->addLayout(buttons);

    connect(m_viewModel, &PasswordChangeViewModel::stateChanged, this, &PasswordChangeView::refresh);
    connect(m_viewModel, &PasswordChangeViewModel::dismissRequested, this, &PasswordChangeView::dismiss);
    // Entries the view model brought back in its own constructor were announced before
    // stateChanged was connected. This call shows them, and also sets the button's text and hides
    // the result lines that do not apply yet.
    refresh();
}

void PasswordChangeView::refresh()
{
    // The entries held from an earlier showing come back; a discard empties them.
    const auto show = [](QLineEdit *field, const QString &text) {
        // setText moves the cursor to the end, so a field that already shows the text is left
        // alone. Otherwise a letter typed in the middle of a password would throw the cursor to
        // its end.
        if (field->text() != text)
            field->setText(text);
    };
    show(m_currentField, m_viewModel->currentPassword());
    show(m_newField, m_viewModel->newPassword());
    show(m_confirmField, m_viewModel->confirmPassword());
    // The colour follows isFormValid and the enabled state follows canChange, and the two can
    // differ: while a change runs on three good entries, the button is disabled but keeps its
    // orange gradient.
    const bool valid = m_viewModel->isFormValid();
    m_change->setEnabled(m_viewModel->canChange());
    m_change->setText(m_viewModel->isLoading() ? QString() : QStringLiteral("Change Password"));
    m_spinner->setVisible(m_viewModel->isLoading());
    m_change->setStyleSheet(QStringLiteral("QPushButton { color: #111827; padding: 12px 24px; border: none; border-radius: 8px;"
                                           " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                                .arg(valid ? QStringLiteral("#E4865E") : QStringLiteral("#9CA3AF"), valid ? QStringLiteral("#D97550") : QStringLiteral("#E5E5E5")));
    // The view model clears its error when a new attempt starts, so an old message disappears as
    // soon as the button is pressed again.
    m_error->setVisible(m_viewModel->errorMessage().has_value());
    m_error->setText(m_viewModel->errorMessage().value_or(QString()));
    m_success->setVisible(m_viewModel->showSuccess());
}

void PasswordChangeView::dismiss()
{
    // Outside a QDialog the cast gives null and nothing happens. A successful change also ends in
    // reject(), so the dialog's result code does not tell whether the password was changed.
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->reject();
}
