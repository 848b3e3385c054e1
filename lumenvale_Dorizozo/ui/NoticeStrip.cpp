/*
 * Lays out an icon and a message in a row and paints a tinted rounded background behind them. The
 * stored tone acts at two moments: the icon pixmap is rendered when the tone is set, while the
 * background colours are picked at each paint. The button joins the same row on first request, so
 * a strip without one reserves no space for it.
 */
#include "ui/NoticeStrip.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int noticeIconSize = 18;
constexpr qreal noticeCornerRadius = 10;

} // namespace

NoticeStrip::NoticeStrip(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_message(TextStyle::label(QString(), 13, QFont::Medium, Palette::inkBlack(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    m_icon->setObjectName(QStringLiteral("noticeIcon"));
    m_icon->setFixedSize(noticeIconSize, noticeIconSize);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    // The field already starts as a warning, but the icon label stays blank until this call
    // renders its pixmap.
    setTone(Tone::Warning);
    m_message->setObjectName(QStringLiteral("noticeMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_message, 1);
}

void NoticeStrip::setMessage(const QString &message)
{
    m_message->setText(message);
}

void NoticeStrip::setTone(Tone tone)
{
    m_tone = tone;
    const QString icon = tone == Tone::Done          ? QStringLiteral("checkmark.circle.fill")
                         : tone == Tone::Information ? QStringLiteral("info.circle.fill")
                                                     : QStringLiteral("exclamationmark.triangle.fill");
    // Warnings and information share one orange, so their symbol alone tells them apart.
    const QColor colour = tone == Tone::Done ? Palette::systemGreen() : Palette::accentOrangeDark();
    m_icon->setPixmap(Icons::pixmap(icon, {noticeIconSize, noticeIconSize}, colour, devicePixelRatioF()));
    update();
}

QString NoticeStrip::message() const
{
    return m_message->text();
}

PillButton *NoticeStrip::action(const QString &title)
{
    if (!m_action) {
        m_action = new PillButton(title, PillButton::small(), this);
        // The cast holds because the constructor installs a QHBoxLayout. The message's stretch of
        // 1 pushes the button to the end of the row.
        static_cast<QHBoxLayout *>(layout())->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    // On later calls this retitles the existing button, whose connections stay.
    m_action->setText(title);
    return m_action;
}

void NoticeStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // News of a finished action is tinted green; warnings and information the accent colour.
    const QColor &tint = m_tone == Tone::Done ? Palette::systemGreen() : Palette::accentOrange();
    painter.setPen(QPen(Palette::withOpacity(tint, 0.45), 1));
    painter.setBrush(Palette::withOpacity(tint, 0.1));
    painter.drawRoundedRect(shape, noticeCornerRadius, noticeCornerRadius);
}
