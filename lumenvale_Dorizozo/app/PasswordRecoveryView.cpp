#include "app/PasswordRecoveryView.h"

#include "app/LoginViewModel.h"
#include "app/PasswordRecoveryViewModel.h"
#include "models/Palette.h"
#include "ui/NoticeStrip.h"
#include "ui/TextStyle.h"

#include <QPushButton>
#include <QVBoxLayout>

PasswordRecoveryView::PasswordRecoveryView(LoginViewModel *form, int width, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_viewModel(new PasswordRecoveryViewModel(form, this))
    , m_width(width)
    , m_button(new QPushButton(QStringLiteral("Forgot password?"), this))
    , m_notice(new NoticeStrip(this))
{
    setObjectName(QStringLiteral("passwordRecovery"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_button->setObjectName(QStringLiteral("forgotPasswordButton"));
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFont(TextStyle::font(13));
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }"
                                           " QPushButton:disabled { color: %2; }")
                                .arg(Palette::accentOrange().name(), Palette::steelGray().name()));
    connect(m_button, &QPushButton::clicked, m_viewModel, &PasswordRecoveryViewModel::request);
    column->addWidget(m_button, 0, Qt::AlignRight);
    m_notice->setObjectName(QStringLiteral("passwordRecoveryNotice"));
    column->addWidget(m_notice);

    connect(m_viewModel, &PasswordRecoveryViewModel::changed, this, &PasswordRecoveryView::refresh);
    connect(form, &LoginViewModel::isRegisteringChanged, this, &PasswordRecoveryView::refreshMode);
    refresh();
    refreshMode();
}

void PasswordRecoveryView::refresh()
{
    m_button->setEnabled(!m_viewModel->isSending());
    const QString message = m_viewModel->message();
    m_notice->setTone(m_viewModel->isRefused() ? NoticeStrip::Tone::Warning : NoticeStrip::Tone::Information);
    m_notice->setMessage(message);
    m_notice->setVisible(!message.isEmpty());
    // The card is centred and so laid out from size hints: the wrapped lines claim their height.
    if (m_notice->hasHeightForWidth())
        m_notice->setMinimumHeight(message.isEmpty() ? 0 : m_notice->heightForWidth(m_width));
}

void PasswordRecoveryView::refreshMode()
{
    setVisible(!m_form->isRegistering());
}
