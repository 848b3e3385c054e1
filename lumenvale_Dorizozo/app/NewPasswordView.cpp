#include "app/NewPasswordView.h"

#include "app/NewPasswordViewModel.h"
#include "models/Palette.h"
#include "ui/LoadingIndicators.h"
#include "ui/SystemColors.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int defaultPadding = 16;

QString submitStyle(const QColor &background)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; padding: %2px; }")
        .arg(background.name(QColor::HexArgb))
        .arg(defaultPadding / 2);
}

} // namespace

NewPasswordView::NewPasswordView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new NewPasswordViewModel(this))
{
    setObjectName(QStringLiteral("newPasswordView"));
    setFixedSize(400, 350);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(20);

    QLabel *title = TextStyle::label(QStringLiteral("Create New Password"), 26, QFont::Bold, Palette::inkBlack(), this);
    title->setContentsMargins(0, 0, 0, 20);
    column->addWidget(title, 0, Qt::AlignHCenter);

    m_newPassword = buildSecureField(QStringLiteral("New Password"), QStringLiteral("newPasswordField"));
    m_confirmPassword = buildSecureField(QStringLiteral("Confirm New Password"), QStringLiteral("confirmNewPasswordField"));
    for (QLineEdit *field : {m_newPassword, m_confirmPassword}) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(defaultPadding, 0, defaultPadding, 0);
        row->addWidget(field);
        column->addLayout(row);
    }

    m_error = TextStyle::label(QString(), 11, QFont::Normal, QColor(Qt::red), this);
    m_error->setObjectName(QStringLiteral("newPasswordError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(defaultPadding, 0, defaultPadding, 0);
    column->addWidget(m_error);
    m_success = TextStyle::label(QString(), 11, QFont::Normal, SystemColors::green(), this);
    m_success->setObjectName(QStringLiteral("newPasswordSuccess"));
    m_success->setWordWrap(true);
    m_success->setContentsMargins(defaultPadding, 0, defaultPadding, 0);
    column->addWidget(m_success);

    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("setNewPasswordButton"));
    m_submit->setAutoDefault(false);
    m_submit->setFont(TextStyle::font(13, QFont::DemiBold));
    m_submit->setMinimumHeight(36);
    m_spinner = new Spinner(m_submit, 18, Qt::white);
    m_spinner->setObjectName(QStringLiteral("newPasswordProgress"));
    auto *spinnerLayout = new QHBoxLayout(m_submit);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_submit, &QPushButton::clicked, m_viewModel, &NewPasswordViewModel::validateAndSubmit);
    auto *submitRow = new QHBoxLayout;
    submitRow->setContentsMargins(defaultPadding, 0, defaultPadding, 0);
    submitRow->addWidget(m_submit);
    column->addLayout(submitRow);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelNewPasswordButton"));
    cancel->setAutoDefault(false);
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding-top: 10px; }").arg(Palette::accentOrange().name()));
    connect(cancel, &QPushButton::clicked, this, &NewPasswordView::dismissRequested);
    column->addWidget(cancel, 0, Qt::AlignHCenter);

    connect(m_newPassword, &QLineEdit::textEdited, m_viewModel, &NewPasswordViewModel::setNewPassword);
    connect(m_confirmPassword, &QLineEdit::textEdited, m_viewModel, &NewPasswordViewModel::setConfirmPassword);
    connect(m_viewModel, &NewPasswordViewModel::entriesChanged, this, &NewPasswordView::refreshSubmit);
    connect(m_viewModel, &NewPasswordViewModel::isLoadingChanged, this, &NewPasswordView::refreshSubmit);
    connect(m_viewModel, &NewPasswordViewModel::messagesChanged, this, &NewPasswordView::refreshMessages);
    connect(m_viewModel, &NewPasswordViewModel::dismissRequested, this, &NewPasswordView::dismissRequested);
    refreshMessages();
    refreshSubmit();
}

QLineEdit *NewPasswordView::buildSecureField(const QString &placeholder, const QString &objectName)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumHeight(28);
    return field;
}

void NewPasswordView::refreshMessages()
{
    m_error->setText(m_viewModel->errorMessage());
    m_error->setVisible(!m_viewModel->errorMessage().isEmpty());
    m_success->setText(m_viewModel->successMessage());
    m_success->setVisible(!m_viewModel->successMessage().isEmpty());
}

void NewPasswordView::refreshSubmit()
{
    const bool loading = m_viewModel->isLoading();
    m_submit->setEnabled(m_viewModel->isSubmitEnabled());
    m_submit->setText(loading ? QString() : QStringLiteral("Set New Password"));
    m_spinner->setVisible(loading);
    const QColor background = m_viewModel->isSubmitAccented() ? Palette::accentOrange() : QColor(128, 128, 128, 128);
    m_submit->setStyleSheet(submitStyle(background));
}
