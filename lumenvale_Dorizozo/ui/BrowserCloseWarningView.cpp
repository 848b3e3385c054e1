/*
 * Builds a warning card with an icon, two texts and two buttons, and hands it to the overlay base
 * class that presents it. Either button first takes the overlay down and then runs the matching
 * callback, so the caller decides what follows.
 */
#include "ui/BrowserCloseWarningView.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/PillButton.h"
#include "ui/PopupParts.h"

#include <QLabel>
#include <QVBoxLayout>

BrowserCloseWarningView::BrowserCloseWarningView(QWidget *host, std::function<void()> onCancel, std::function<void()> onConfirm)
    : OverlayHost(host, Palette::scrim())
    , m_onCancel(std::move(onCancel))
    , m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("browserCloseWarning"));
    // A click beside the card must not count as an answer, since neither callback would run for
    // it.
    setClosesOnBackdropClick(false);
    QVBoxLayout *stack = nullptr;
    // stack is null until this call fills it in; everything below is added to the layout it
    // returns.
    CardFrame *card = PopupParts::lightCard(&stack);
    stack->addWidget(PopupParts::iconDisc(QStringLiteral("exclamationmark.triangle.fill")), 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(PopupParts::wrappedLabel(QStringLiteral("Browser will close"), 20, QFont::Bold, Palette::inkBlack(), 336), 0, Qt::AlignHCenter);
    QLabel *message = PopupParts::wrappedLabel(
        QStringLiteral("To start loading the agent, we'll need to close your current Chrome browser session. "
                       "Please make sure to save any work before proceeding."),
        14, QFont::Normal, Palette::steelGray(), 300);
    message->setObjectName(QStringLiteral("browserCloseMessage"));
    texts->addWidget(message, 0, Qt::AlignHCenter);
    stack->addLayout(texts);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(12);
    auto *go = new PillButton(QStringLiteral("Go"), PillButton::primary());
    go->setObjectName(QStringLiteral("goButton"));
    auto *cancel = new PillButton(QStringLiteral("Cancel"), PillButton::secondary());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    stack->addLayout(buttons);
    setCard(card);

    connect(go, &QPushButton::clicked, this, [this] {
        setPresented(false);
        // An empty std::function throws when called, so a caller may leave out either action only
        // because of these checks.
        if (m_onConfirm)
            m_onConfirm();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        setPresented(false);
        if (m_onCancel)
            m_onCancel();
    });
}
