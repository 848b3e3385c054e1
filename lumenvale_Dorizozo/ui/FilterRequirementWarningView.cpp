#include "ui/FilterRequirementWarningView.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/PillButton.h"
#include "ui/PopupParts.h"

#include <QLabel>
#include <QVBoxLayout>

FilterRequirementWarningView::FilterRequirementWarningView(QWidget *host)
    : OverlayHost(host, QColor(0, 0, 0, 128))
{
    setObjectName(QStringLiteral("filterRequirementWarning"));
    setClosesOnBackdropClick(false);
    QVBoxLayout *stack = nullptr;
    CardFrame *card = PopupParts::darkCard(&stack);
    stack->addWidget(PopupParts::iconDisc(QStringLiteral("info.circle.fill")), 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(PopupParts::wrappedLabel(QStringLiteral("Filters Required"), 20, QFont::Bold, Palette::pureWhite(), 336), 0, Qt::AlignHCenter);
    QLabel *message = PopupParts::wrappedLabel(
        QStringLiteral("Please select at least one **Location** and one **Category** filter before running the Match Agent."), 14,
        QFont::Normal, Palette::steelGray(), 320);
    message->setObjectName(QStringLiteral("filterMessage"));
    message->setTextFormat(Qt::MarkdownText);
    texts->addWidget(message, 0, Qt::AlignHCenter);
    stack->addLayout(texts);

    auto *ok = new PillButton(QStringLiteral("OK"), PillButton::primary());
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setFixedWidth(150);
    stack->addWidget(ok, 0, Qt::AlignHCenter);
    setCard(card);

    connect(ok, &QPushButton::clicked, this, [this] { setPresented(false); });
}
