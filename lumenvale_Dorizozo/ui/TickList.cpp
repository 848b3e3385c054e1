#include "ui/TickList.h"

#include "models/Palette.h"
#include "ui/ButtonText.h"
#include "ui/Icons.h"
#include "ui/ThinScrollBarStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TickList::TickList(Look look, QWidget *parent)
    : QScrollArea(parent)
    , m_look(std::move(look))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(ThinScrollBarStyle::clearScrollAreaStyleSheet());
    auto *content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(m_look.spacing);
    m_layout->addStretch(1);
    setWidget(content);
}

void TickList::setRows(const QList<Row> &rows)
{
    if (!listsTheSameNames(rows)) {
        rebuild(rows);
        return;
    }
    for (qsizetype position = 0; position < rows.size(); ++position) {
        const Row &was = m_rows.at(position);
        const Row &now = rows.at(position);
        if (was.tick != now.tick || was.highlighted != now.highlighted)
            showState(m_buttons.at(position), now);
    }
    m_rows = rows;
}

QSize TickList::sizeHint() const
{
    const QSize rows = QScrollArea::sizeHint();
    return m_look.preferredHeight > 0 ? QSize(rows.width(), m_look.preferredHeight) : rows;
}

bool TickList::listsTheSameNames(const QList<Row> &rows) const
{
    return std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin(), rows.cend(), [](const Row &a, const Row &b) {
        return a.name == b.name && a.objectName == b.objectName && a.opensGroup == b.opensGroup;
    });
}

void TickList::rebuild(const QList<Row> &rows)
{
    for (QPushButton *button : std::as_const(m_buttons)) {
        // Hidden at once: the clicked row may still be on the stack, so it goes later.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    m_rows = rows;
    for (qsizetype position = 0; position < rows.size(); ++position) {
        QPushButton *button = makeButton(position, rows.at(position));
        m_layout->insertWidget(int(position), button);
        m_buttons.append(button);
    }
    verticalScrollBar()->setValue(0);
}

QPushButton *TickList::makeButton(qsizetype position, const Row &row)
{
    auto *button = new QPushButton(widget());
    button->setObjectName(row.objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(m_look.rowStyleSheet);
    button->ensurePolished();
    QString shownName = row.name;
    if (m_look.nameWidth > 0) {
        const int width = m_look.nameWidth - (row.opensGroup ? m_look.chevronReserve : 0);
        shownName = button->fontMetrics().elidedText(row.name, Qt::ElideRight, width);
        // A long name ends in an ellipsis rather than pushing the row past its list.
        if (shownName != row.name)
            button->setToolTip(row.name);
    }
    button->setText(ButtonText::literal(shownName));
    if (row.opensGroup) {
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 8, 0);
        layout->addStretch(1);
        auto *chevron = new QLabel(button);
        chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.right"), QSize(12, 12), m_look.chevronColor, devicePixelRatioF()));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(chevron);
    }
    showState(button, row);
    if (row.opensGroup && m_look.tickZone > 0)
        button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, position] {
        if (std::exchange(m_pressOnTick, false))
            Q_EMIT tickClicked(position);
        else
            Q_EMIT rowClicked(position);
    });
    return button;
}

bool TickList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        m_pressOnTick = static_cast<QMouseEvent *>(event)->position().x() < m_look.tickZone;
    return QScrollArea::eventFilter(watched, event);
}

void TickList::showState(QPushButton *button, const Row &row) const
{
    switch (row.tick) {
    case Tick::All:
        button->setIcon(Icons::named(QStringLiteral("checkmark.square.fill"), Palette::accentOrange()));
        break;
    case Tick::Partial:
        button->setIcon(Icons::named(QStringLiteral("minus.square.fill"), Palette::withOpacity(Palette::accentOrange(), 0.7)));
        break;
    case Tick::None:
        button->setIcon(Icons::named(QStringLiteral("square"), m_look.emptyBoxColor));
        break;
    }
    if (button->property("highlighted").toBool() != row.highlighted) {
        button->setProperty("highlighted", row.highlighted);
        // The style sheet's [highlighted] rule is read again.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}
