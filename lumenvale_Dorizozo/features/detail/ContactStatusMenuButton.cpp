/*
 * Shows an investor's outreach status as a button made of child widgets and offers the other
 * statuses in a menu. Choosing an entry only passes its stored value to the view model; the button
 * changes when the view model signals back and refresh() reads the status and the busy flag anew.
 * The view model is held by plain pointer and must outlive the button.
 */
#include "features/detail/ContactStatusMenuButton.h"

#include "features/detail/ContactStatus.h"
#include "features/detail/InvestorDetailViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>

namespace {

// An 8-point dot inside a 12-point ring of the same colour at 30 %.
QPixmap statusDot(const QColor &color, qreal ratio)
{
    // The pixmap is sized in device pixels but drawn in points: at ratio 2 it holds 28 by 28
    // pixels, while the painter still works in a 14 by 14 square. The ratio must be set before the
    // painter starts.
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 2 wide on a circle of 12 covers diameters 10 to 14, so the ring just fits the pixmap
    // and leaves a gap of one point around the dot of 8.
    painter.setPen(QPen(Palette::withOpacity(color, 0.3), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(3, 3, 8, 8));
    return pixmap;
}

QIcon menuDot(const QColor &color)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return QIcon(pixmap);
}

} // namespace

ContactStatusMenuButton::ContactStatusMenuButton(InvestorDetailViewModel *viewModel, QWidget *parent)
    : QPushButton(parent)
    , m_viewModel(viewModel)
    , m_menu(new QMenu(this))
    , m_indicator(new QStackedWidget(this))
    , m_dot(new QLabel(this))
    , m_text(TextStyle::label({}, 14, QFont::Medium, Palette::inkBlack(), this))
{
    setObjectName(QStringLiteral("contactStatusMenu"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton#contactStatusMenu { background: #E5E5E5; border: 1px solid #DADADA; border-radius: 10px; }"
                                 "QPushButton#contactStatusMenu::menu-indicator { image: none; width: 0; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    m_indicator->setFixedSize(14, 14);
    // The order of adding matters: refresh() picks the dot as index 0 and the spinner as index 1.
    m_indicator->addWidget(m_dot);
    m_indicator->addWidget(new Spinner(m_indicator, 10, Palette::inkBlack()));
    row->addWidget(m_indicator);
    m_text->setObjectName(QStringLiteral("contactStatusText"));
    row->addWidget(m_text);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.up.chevron.down"), {9, 9}, Palette::steelGray(), devicePixelRatioF()));
    row->addWidget(chevron);
    // The children lie over the button and would take the clicks meant for it, so the mouse passes
    // through them.
    for (QWidget *child : {static_cast<QWidget *>(m_indicator), static_cast<QWidget *>(m_text), static_cast<QWidget *>(chevron)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    QString section;
    for (const ContactStatus::Option &option : ContactStatus::options()) {
        // The section starts empty, so the first option already adds a heading; later ones add one
        // only where the section changes.
        if (option.section != section) {
            section = option.section;
            m_menu->addSection(section);
        }
        QAction *action = m_menu->addAction(menuDot(option.color), option.displayText);
        action->setCheckable(true);
        action->setData(option.storedValue);
        const QString stored = option.storedValue;
        connect(action, &QAction::triggered, this, [this, stored] { m_viewModel->selectContactStatus(stored); });
    }
    setMenu(m_menu);
    connect(viewModel, &InvestorDetailViewModel::contactStatusChanged, this, &ContactStatusMenuButton::refresh);
    connect(viewModel, &InvestorDetailViewModel::isUpdatingStatusChanged, this, &ContactStatusMenuButton::refresh);
    // Comes last because it needs the finished layout for the size and the filled menu for the
    // check marks.
    refresh();
}

void ContactStatusMenuButton::refresh()
{
    const QString status = m_viewModel->contactStatus();
    m_dot->setPixmap(statusDot(ContactStatus::statusColor(status), devicePixelRatioF()));
    m_text->setText(ContactStatus::statusDisplayText(status));
    m_indicator->setCurrentIndex(m_viewModel->isUpdatingStatus() ? 1 : 0);
    // While an update runs the button is disabled, so its menu cannot be opened for a second
    // choice.
    setEnabled(!m_viewModel->isUpdatingStatus());
    for (QAction *action : m_menu->actions()) {
        // Section headings are actions too but not checkable, and are passed over.
        if (action->isCheckable())
            action->setChecked(action->data().toString() == status);
    }
    // The row of children, not the button's own text, decides the size.
    setFixedSize(layout()->sizeHint());
}
