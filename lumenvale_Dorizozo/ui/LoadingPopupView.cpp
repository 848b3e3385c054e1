/*
 * Builds a dimmed overlay with a dark card that stacks a spinner, a title and a wrapped message.
 * Everything happens in the constructor, and the card is handed to the overlay base once it is
 * filled.
 */
#include "ui/LoadingPopupView.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/LoadingIndicators.h"
#include "ui/PopupParts.h"

#include <QLabel>
#include <QVBoxLayout>

LoadingPopupView::LoadingPopupView(QWidget *host)
    : OverlayHost(host, QColor(0, 0, 0, 128))
{
    setObjectName(QStringLiteral("loadingPopup"));
    // The card has no button, so with this off a stray click can't dismiss it while the work is
    // still running.
    setClosesOnBackdropClick(false);
    QVBoxLayout *stack = nullptr;
    // Returns the card and, through the pointer, the layout that takes its rows.
    CardFrame *card = PopupParts::darkCard(&stack);

    auto *spinnerFrame = new QWidget;
    // The 30-point spinner sits centred in this fixed square, leaving 13 points on each side.
    spinnerFrame->setFixedSize(56, 56);
    auto *spinnerLayout = new QVBoxLayout(spinnerFrame);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new Spinner(spinnerFrame, 30, Palette::accentOrange());
    spinner->setObjectName(QStringLiteral("loadingSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    stack->addWidget(spinnerFrame, 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(PopupParts::wrappedLabel(QStringLiteral("Preparing Research Agent"), 20, QFont::Bold, Palette::pureWhite(), 336),
                     0, Qt::AlignHCenter);
    texts->addWidget(PopupParts::wrappedLabel(QStringLiteral("Setting up the environment and installing necessary dependencies. "
                                                             "This may take a moment, please wait..."),
                                              14, QFont::Normal, Palette::steelGray(), 300),
                     0, Qt::AlignHCenter);
    stack->addLayout(texts);
    setCard(card);
}
