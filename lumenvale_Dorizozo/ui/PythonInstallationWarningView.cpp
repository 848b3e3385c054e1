#include "ui/PythonInstallationWarningView.h"

#include "models/Palette.h"
#include "services/automation/AutomationPrompts.h"
#include "services/infra/PythonInstallationCheck.h"
#include "ui/CardFrame.h"
#include "ui/PillButton.h"
#include "ui/PopupParts.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

PythonInstallationWarningView::PythonInstallationWarningView(QWidget *host, std::function<void()> onCancel,
                                                             std::function<void()> onDownload, std::function<void()> onCheckAgain)
    : OverlayHost(host, QColor(0, 0, 0, 128))
    , m_onCancel(std::move(onCancel))
    , m_onDownload(std::move(onDownload))
    , m_onCheckAgain(std::move(onCheckAgain))
    , m_check(defaultInstallationCheck())
{
    setObjectName(QStringLiteral("pythonInstallationWarning"));
    setClosesOnBackdropClick(false);
    QVBoxLayout *stack = nullptr;
    CardFrame *card = PopupParts::darkCard(&stack);
    stack->addWidget(PopupParts::iconDisc(QStringLiteral("exclamationmark.triangle.fill")), 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(12);
    texts->addWidget(PopupParts::wrappedLabel(QStringLiteral("Python Not Found"), 20, QFont::Bold, Palette::pureWhite(), 336), 0, Qt::AlignHCenter);
    auto *details = new QVBoxLayout;
    details->setSpacing(8);
    details->addWidget(PopupParts::wrappedLabel(QStringLiteral("Python 3.11 is required to run the AI agent in the background."), 14,
                                                QFont::Medium, Palette::pureWhite(), 350),
                       0, Qt::AlignHCenter);
    details->addWidget(PopupParts::wrappedLabel(QStringLiteral("This is a standard programming language used by millions of developers "
                                                               "worldwide. It's completely safe and necessary for running the automation "
                                                               "scripts that power your AI agent."),
                                                13, QFont::Normal, Palette::steelGray(), 350),
                       0, Qt::AlignHCenter);
    // The command that installs it on Debian, to copy into a terminal.
    QLabel *command = PopupParts::wrappedLabel(AutomationPrompts::InstallCommand, 12, QFont::Medium, Palette::accentOrange(), 350);
    command->setObjectName(QStringLiteral("pythonInstallCommand"));
    QFont monospaced = command->font();
    monospaced.setFamily(QStringLiteral("monospace"));
    command->setFont(monospaced);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addWidget(command, 0, Qt::AlignHCenter);
    texts->addLayout(details);
    stack->addLayout(texts);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(12);
    auto *download = new PillButton(QStringLiteral("Download Python"), PillButton::primary());
    download->setObjectName(QStringLiteral("downloadPythonButton"));
    m_checkButton = new PillButton(QStringLiteral("Check Installation"), PillButton::primary());
    m_checkButton->setObjectName(QStringLiteral("checkInstallationButton"));
    PillButton::Style cancelStyle{QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1.0f), Palette::steelGray(), 8, 16, QFont::Medium, 44};
    auto *cancel = new PillButton(QStringLiteral("Cancel"), cancelStyle);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(download);
    buttons->addWidget(m_checkButton);
    buttons->addWidget(cancel);
    stack->addLayout(buttons);
    setCard(card);

    setFadeDuration(200);

    connect(download, &QPushButton::clicked, this, [this] {
        if (m_onDownload)
            m_onDownload();
    });
    connect(m_checkButton, &QPushButton::clicked, this, [this] { checkInstallation(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        setPresented(false);
        if (m_onCancel)
            m_onCancel();
    });
}

PythonInstallationWarningView::InstallationCheck PythonInstallationWarningView::defaultInstallationCheck()
{
    return []() -> QCoro::Task<> { co_await PythonInstallationCheck::run(); };
}

QCoro::Task<> PythonInstallationWarningView::checkInstallation()
{
    QPointer<PythonInstallationWarningView> self = this;
    m_checkButton->setEnabled(false);
    if (m_check)
        co_await m_check();
    if (!self)
        co_return;
    m_checkButton->setEnabled(true);
    if (m_onCheckAgain)
        m_onCheckAgain();
}
