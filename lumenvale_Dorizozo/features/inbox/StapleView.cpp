#include "features/inbox/StapleView.h"

#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/Icons.h"
#include "ui/SoftShadow.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int stapleSpringMs = 600;
constexpr int stapleLeaveMs = 300;
constexpr double stapleDragStart = 10.0;

void paintStapleFrame(QPainter &painter, const QRectF &rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    painter.setPen(QPen(Palette::silverGray(), 1));
    painter.setBrush(Palette::paleGray());
    painter.drawPath(shape);
}

// The card's shadow and frame, then its picture, moved sideways and tilted by offset / 50 degrees.
void paintMovedCard(QPainter &painter, const QRectF &home, const QPixmap &picture, double offset, double opacity)
{
    static SoftShadow shadow(Palette::withOpacity(Palette::coolGray(), 0.5), 20, QPointF(0, 10), 20);
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(home.center() + QPointF(offset, 0));
    painter.rotate(offset / 50.0);
    const QRectF local(-home.width() / 2, -home.height() / 2, home.width(), home.height());
    shadow.paint(painter, local);
    painter.drawPixmap(local.topLeft(), picture);
    painter.restore();
}

} // namespace

StapleView::StapleView(LinkedInInboxViewModel *viewModel, StapleCardView::LinkOpener openLink, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_openLink(std::move(openLink))
    , m_spring(new QVariantAnimation(this))
    , m_leave(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("stapleView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = buildHeader();
    layout->addWidget(m_header);
    layout->addStretch(1);
    layout->addWidget(buildMessage());
    layout->addStretch(1);

    m_spring->setEasingCurve(QEasingCurve::OutBack);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setOffset(value.toDouble()); });
    connect(m_spring, &QVariantAnimation::finished, this, [this] {
        if (m_card && !m_swiping) {
            m_snapshot = QPixmap();
            m_card->show();
        }
    });
    m_leave->setEasingCurve(QEasingCurve::InQuad);
    connect(m_leave, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_leavingOffset = value.toDouble();
        update();
    });
    connect(m_leave, &QVariantAnimation::finished, this, [this] {
        m_leaving = QPixmap();
        update();
    });

    connect(m_viewModel, &LinkedInInboxViewModel::isStapleViewActiveChanged, this, &StapleView::refresh);
    connect(m_viewModel, &LinkedInInboxViewModel::stapleQueueChanged, this, &StapleView::refresh);
    connect(m_viewModel, &LinkedInInboxViewModel::currentStapleIndexChanged, this, &StapleView::refresh);
    connect(m_viewModel, &LinkedInInboxViewModel::cardActionInProgressChanged, this, &StapleView::refresh);
    refresh();
}

QWidget *StapleView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(4);
    QLabel *title = TextStyle::label(QStringLiteral("Inbox Staple"), 20, QFont::DemiBold, Palette::inkBlack(), header);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_progress = TextStyle::label(QString(), 14, QFont::Medium, Palette::steelGray(), header);
    m_progress->setObjectName(QStringLiteral("stapleProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_progress);
    return header;
}

QWidget *StapleView::buildMessage()
{
    m_message = new QWidget(this);
    m_message->setObjectName(QStringLiteral("stapleMessage"));
    auto *layout = new QVBoxLayout(m_message);
    layout->setSpacing(24);
    auto *tray = new QLabel(m_message);
    tray->setPixmap(Icons::pixmap(QStringLiteral("tray"), {48, 48}, Palette::steelGray(), devicePixelRatioF()));
    layout->addWidget(tray, 0, Qt::AlignHCenter);
    m_messageText = TextStyle::label(QString(), 18, QFont::Medium, Palette::steelGray(), m_message);
    m_messageText->setObjectName(QStringLiteral("stapleMessageText"));
    m_messageText->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_messageText, 0, Qt::AlignHCenter);
    auto *close = new QPushButton(QStringLiteral("Close Staple View"), m_message);
    close->setObjectName(QStringLiteral("closeStapleButton"));
    close->setFont(TextStyle::font(16, QFont::Medium));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { color: #111827; border: none; border-radius: 12px; padding: 12px 24px;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #D1D5DB, stop:1 rgba(209,213,219,0.8)); }"));
    connect(close, &QPushButton::clicked, m_viewModel, &LinkedInInboxViewModel::deactivateStapleView);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    return m_message;
}

void StapleView::refresh()
{
    const std::optional<ChatThreadInfo> chat = m_viewModel->currentStapleChat();
    const int count = int(m_viewModel->stapleQueue().size());
    const int index = m_viewModel->currentStapleIndex();
    const QString progress = InboxScreenRules::stapleProgressText(index, count);
    m_progress->setText(progress);
    m_progress->setVisible(!progress.isEmpty());
    const std::optional<QString> message = InboxScreenRules::stapleMessage(chat.has_value(), m_viewModel->isStapleViewActive(), index, count);
    m_message->setVisible(message.has_value());
    m_messageText->setText(message.value_or(QString()));
    const bool sameCard = chat && m_card && m_card->chatInfo().id == chat->id;
    if (sameCard || (!chat && !m_card))
        springBackUnlessBusy();
    else
        replaceCard(chat);
}

QRectF StapleView::cardRect() const
{
    const QSizeF size = InboxScreenRules::stapleCardSize(QSizeF(width(), height()));
    const double stageTop = m_header->geometry().bottom() + 1;
    const double top = std::max(stageTop, stageTop + (height() - stageTop - size.height()) / 2);
    return QRectF(QPointF((width() - size.width()) / 2, top), size);
}

void StapleView::placeCard()
{
    if (m_card)
        m_card->setGeometry(cardRect().toRect());
}

void StapleView::replaceCard(const std::optional<ChatThreadInfo> &chat)
{
    if (m_card) {
        // The card leaves towards the side it was swiped to; from its own buttons, to the left.
        m_leaving = m_snapshot.isNull() ? snapshot() : m_snapshot;
        const double from = m_offset;
        m_leave->stop();
        m_leave->setDuration(DelayScale::scaledMs(stapleLeaveMs));
        m_leave->setStartValue(from);
        m_leave->setEndValue(from > 0 ? double(width()) : -double(width()));
        m_leavingOffset = from;
        m_leave->start();
        m_card->removeEventFilter(this);
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
    m_spring->stop();
    m_snapshot = QPixmap();
    m_offset = 0;
    m_pressed = false;
    m_swiping = false;
    m_awaitingAction = false;
    if (chat) {
        m_card = new StapleCardView(*chat, m_viewModel, m_openLink, this);
        m_card->installEventFilter(this);
        placeCard();
        m_card->show();
    }
    update();
}

QPixmap StapleView::snapshot() const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(m_card->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintStapleFrame(painter, QRectF(QPointF(0, 0), QSizeF(m_card->size())));
    m_card->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return picture;
}

bool StapleView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_card)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_pressPoint = mouse->globalPosition();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_pressed)
            return false;
        moveSwipe(static_cast<QMouseEvent *>(event)->globalPosition() - m_pressPoint);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_pressed)
            return false;
        m_pressed = false;
        if (m_swiping)
            endSwipe();
        return true;
    default:
        return false;
    }
}

void StapleView::moveSwipe(const QPointF &translation)
{
    if (m_viewModel->cardActionInProgress() || m_awaitingAction)
        return;
    if (!m_swiping) {
        if (std::hypot(translation.x(), translation.y()) < stapleDragStart)
            return;
        m_swiping = true;
        m_spring->stop();
        if (m_snapshot.isNull())
            m_snapshot = snapshot();
        m_card->hide();
    }
    setOffset(translation.x());
}

void StapleView::endSwipe()
{
    m_swiping = false;
    switch (InboxScreenRules::swipeOutcome(m_offset, cardRect().width())) {
    case InboxScreenRules::SwipeOutcome::SpringBack:
        springBack();
        return;
    case InboxScreenRules::SwipeOutcome::Approve:
        m_awaitingAction = true;
        m_viewModel->approveStapleCard();
        break;
    case InboxScreenRules::SwipeOutcome::Archive:
        m_awaitingAction = true;
        m_viewModel->archiveStapleCard();
        break;
    }
    // The view model either moved the deck on (a new card, centred), is still working, or
    // refused the card: then it springs back.
    springBackUnlessBusy();
}

void StapleView::springBackUnlessBusy()
{
    if (!m_awaitingAction || m_viewModel->cardActionInProgress())
        return;
    m_awaitingAction = false;
    springBack();
}

void StapleView::springBack()
{
    m_spring->stop();
    m_spring->setDuration(DelayScale::scaledMs(stapleSpringMs));
    m_spring->setStartValue(m_offset);
    m_spring->setEndValue(0.0);
    m_spring->start();
}

void StapleView::setOffset(double offset)
{
    m_offset = offset;
    update();
}

void StapleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF home = cardRect();
    if (!m_leaving.isNull()) {
        const double travelled = width() > 0 ? std::abs(m_leavingOffset) / width() : 1.0;
        paintMovedCard(painter, home, m_leaving, m_leavingOffset, std::max(0.0, 1.0 - travelled));
    }
    if (!m_card)
        return;
    if (m_card->isVisible()) {
        static SoftShadow shadow(Palette::withOpacity(Palette::coolGray(), 0.5), 20, QPointF(0, 10), 20);
        shadow.paint(painter, home);
        paintStapleFrame(painter, home);
        return;
    }
    if (!m_snapshot.isNull())
        paintMovedCard(painter, home, m_snapshot, m_offset, 1.0);
}

void StapleView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}
