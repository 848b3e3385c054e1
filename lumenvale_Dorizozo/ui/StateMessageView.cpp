#include "ui/StateMessageView.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QVBoxLayout>

StateMessageView::StateMessageView(const QString &message, const QString &symbol, const QColor &symbolColor, const QColor &textColor,
                                   QWidget *parent)
    : QWidget(parent)
{
    auto *stack = m_stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 40, 0, 40);
    stack->setSpacing(8);
    // Symbol and text keep together in the middle of whatever height the holder gives.
    stack->addStretch();
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("stateSymbol"));
    icon->setPixmap(Icons::pixmap(symbol, QSize(32, 32), symbolColor, devicePixelRatioF()));
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    m_message = TextStyle::label(message, 14, QFont::Normal, textColor, this);
    m_message->setObjectName(QStringLiteral("stateMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    stack->addWidget(m_message);
    stack->addStretch();
}

void StateMessageView::addBelowMessage(QWidget *widget)
{
    m_stack->insertWidget(m_stack->count() - 1, widget, 0, Qt::AlignHCenter);
}

void StateMessageView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString StateMessageView::message() const
{
    return m_message->text();
}

EmptyStateView::EmptyStateView(const QString &message, QWidget *parent)
    : StateMessageView(message, QStringLiteral("tray"), Palette::withOpacity(Palette::steelGray(), 0.6), Palette::steelGray(), parent)
{
    setObjectName(QStringLiteral("emptyStateView"));
}

LoadFailedView::LoadFailedView(QWidget *parent)
    : StateMessageView(QString(), QStringLiteral("exclamationmark.triangle"), Palette::withOpacity(Palette::systemRed(), 0.7),
                       Palette::inkBlack(), parent)
{
    setObjectName(QStringLiteral("loadFailedView"));
    auto *retry = new PillButton(QStringLiteral("Retry"), PillButton::retry(), this);
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &QPushButton::clicked, this, &LoadFailedView::retryRequested);
    addBelowMessage(retry);
}

void LoadFailedView::setFailure(const FailureSentence &sentence)
{
    setMessage(sentence);
}
