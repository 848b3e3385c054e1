/*
 * Shows either a code form or the log viewer inside a fixed-size card, switched by the window's
 * logsUnlocked flag. The form sends typed text and the unlock click to the view model, which
 * decides on the flag; its change signal then brings showBody to switch pages. The viewer is
 * created at the first unlock and kept from then on. Closing clears the sheet's flag in the view
 * model instead of hiding this widget directly.
 */
#include "features/settings/SystemLogsPopupView.h"

#include "features/settings/ProfileWindowViewModel.h"
#include "models/Palette.h"
#include "platform/AppSettings.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/LogsView.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SystemLogsPopupView::SystemLogsPopupView(ProfileWindowViewModel *window, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_body(new QStackedWidget)
{
    setObjectName(QStringLiteral("systemLogsPopup"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardFrame(this, Palette::pureWhite(), Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3), 16);
    card->setFixedSize(600, 550);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto *header = new QHBoxLayout;
    header->addWidget(TextStyle::label(QStringLiteral("System Logs"), 18, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), card));
    header->addStretch(1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("systemLogsCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(Icons::named(QStringLiteral("xmark"), colorFromHex(QStringLiteral("6B7280"))));
    close->setIconSize({14, 14});
    connect(close, &QToolButton::clicked, window, [window] { window->setShowingSystemLogsPopup(false); });
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E5E5E5;"));
    column->addWidget(divider);
    m_body->setObjectName(QStringLiteral("systemLogsBody"));
    // The form has to be added first: showBody expects it at index 0 and takes a page count of 1
    // to mean that the viewer does not exist yet. This call also creates m_code, which the
    // connection below uses.
    m_body->addWidget(buildLockedForm());
    column->addWidget(m_body, 1);
    connect(window, &ProfileWindowViewModel::logsUnlockedChanged, this, &SystemLogsPopupView::showBody);
    connect(window, &ProfileWindowViewModel::logsPasswordChanged, this, [this](const QString &code) {
        // While the user types, the field already holds the text that comes back from the view
        // model. Setting it again would move the cursor to the end, so the field is written only
        // when the text differs, as after a change made elsewhere.
        if (m_code->text() != code)
            m_code->setText(code);
    });
    // Covers a window whose logs are already unlocked when the popup is built, since no change
    // signal would follow.
    showBody();
}

QString SystemLogsPopupView::notSetUpText()
{
    return QStringLiteral("The system log view is not set up: set %1 to the access code.").arg(AppSettings::LogAccessCode);
}

QWidget *SystemLogsPopupView::buildLockedForm()
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(16);
    // Read once while the form is built, so notice and code row agree with each other.
    const bool configured = ProfileWindowViewModel::logAccessConfigured();
    QLabel *notice = TextStyle::label(configured ? QStringLiteral("System logs are protected") : notSetUpText(), 14, QFont::Normal,
                                      colorFromHex(QStringLiteral("6B7280")), form);
    notice->setObjectName(QStringLiteral("systemLogsNotice"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignHCenter);
    layout->addWidget(notice);

    auto *codeRow = new QWidget(form);
    // Without a configured code the row is hidden, not left out, so m_code exists in both cases
    // and can be used without a null check.
    codeRow->setVisible(configured);
    auto *row = new QHBoxLayout(codeRow);
    row->setSpacing(12);
    row->addStretch(1);
    auto *field = new QWidget(codeRow);
    field->setMaximumWidth(250);
    field->setMinimumWidth(200);
    auto *fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(4);
    m_code = new QLineEdit(m_window->logsPassword(), field);
    m_code->setObjectName(QStringLiteral("logsCodeField"));
    m_code->setEchoMode(QLineEdit::Password);
    m_code->setFrame(false);
    m_code->setTextMargins(0, 8, 0, 8);
    m_code->setFont(TextStyle::font(14));
    m_code->setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: transparent; }"));
    // textEdited fires for the user's edits but not for setText, so a text written by the view
    // model is not sent back to it.
    connect(m_code, &QLineEdit::textEdited, m_window, &ProfileWindowViewModel::setLogsPassword);
    fieldColumn->addWidget(m_code);
    auto *line = new QFrame(field);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(209,213,219,0.3);"));
    fieldColumn->addWidget(line);
    row->addWidget(field);
    auto *unlock = new QPushButton(QStringLiteral("Unlock"), codeRow);
    unlock->setObjectName(QStringLiteral("logsUnlockButton"));
    // In a dialog, Enter would otherwise press an auto-default button.
    unlock->setAutoDefault(false);
    unlock->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #E4865E; padding: 8px 16px; border: none; border-radius: 8px; }"));
    connect(unlock, &QPushButton::clicked, m_window, &ProfileWindowViewModel::unlockLogs);
    row->addWidget(unlock);
    row->addStretch(1);
    layout->addWidget(codeRow);
    layout->addStretch(1);
    return form;
}

void SystemLogsPopupView::showBody()
{
    // The viewer is created once, on the first call with the logs unlocked. A later lock goes back
    // to index 0 and keeps the viewer, and the next unlock finds a count of 2 and shows the same
    // one again.
    if (m_window->logsUnlocked() && m_body->count() == 1) {
        auto *logs = new LogsView;
        logs->setObjectName(QStringLiteral("systemLogsViewer"));
        logs->setMinimumHeight(300);
        m_body->addWidget(logs);
    }
    m_body->setCurrentIndex(m_window->logsUnlocked() ? 1 : 0);
}
