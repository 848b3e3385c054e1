/*
 * Shows two permission rows on a card of fixed size, each with a tick if granted and a button if
 * not. The view keeps no permission state of its own: PermissionManager::shared() has it, and its
 * two change signals run rebuildRows, which throws the rows away and makes new ones. A row is
 * therefore settled when it is built and has no way to update itself. Pressing an enabled grant
 * button calls the manager, and a changed state comes back through the signals.
 */
#include "features/settings/PermissionsView.h"

#include "models/Palette.h"
#include "services/infra/PermissionManager.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

// isGranted decides the row's right-hand side once. A granted row gets the tick and returns early,
// leaving the action unused; any other row gets the button, which works only if there is an action
// to run.
PermissionRowView::PermissionRowView(const QString &title, const QString &description, bool isGranted, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardFrame(this, colorFromHex(QStringLiteral("F4F4F4")), Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3), 12);
    outer->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(20);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(TextStyle::label(title, 16, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), card));
    QLabel *detail = TextStyle::label(description, 14, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), card);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    if (isGranted) {
        auto *mark = new QLabel(card);
        mark->setObjectName(QStringLiteral("permissionGranted"));
        mark->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), {20, 20}, Palette::accentOrange(), devicePixelRatioF()));
        row->addWidget(mark);
        return;
    }
    auto *grant = new QPushButton(QStringLiteral("Grant Permission"), card);
    grant->setObjectName(QStringLiteral("grantPermissionButton"));
    grant->setFont(TextStyle::font(14, QFont::Medium));
    grant->setStyleSheet(QStringLiteral("QPushButton { color: #111827; padding: 8px 16px; border: 1px solid rgba(255,255,255,0.1); border-radius: 8px;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E4865E, stop:1 #D97550); }"
                                        "QPushButton:disabled { color: #6B7280; background: #E5E5E5; }"));
    // The action is tested here, before std::move below, because a moved-from function can no
    // longer be relied on to tell whether it held anything. An empty one is not connected, since
    // calling it would throw.
    grant->setEnabled(bool(action));
    if (action)
        connect(grant, &QPushButton::clicked, this, std::move(action));
    row->addWidget(grant);
}

PermissionsView::PermissionsView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("permissionsView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardFrame(this, Palette::pureWhite(), Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3), 20);
    // The fixed size keeps the sheet from changing its dimensions when rows are replaced.
    card->setFixedSize(600, 500);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QWidget(card);
    // A style sheet without a selector also reaches child widgets; the close button has its own
    // below, which takes precedence.
    band->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(228,134,94,0.15), stop:1 #F4F4F4);"
                                       " border-top-left-radius: 20px; border-top-right-radius: 20px;"));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(32, 24, 32, 24);
    auto *close = new QPushButton(Icons::named(QStringLiteral("xmark")), QStringLiteral("Close"), band);
    close->setObjectName(QStringLiteral("permissionsCloseButton"));
    close->setFont(TextStyle::font(14, QFont::Medium));
    close->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #F4F4F4; padding: 8px 16px; border: 1px solid rgba(209,213,219,0.3);"
                                        " border-radius: 12px; }"));
    connect(close, &QPushButton::clicked, this, &PermissionsView::dismiss);
    bandRow->addWidget(close);
    bandRow->addStretch(1);
    column->addWidget(band);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(32, 32, 32, 32);
    body->setSpacing(30);
    QLabel *title = TextStyle::label(QStringLiteral("Required Permissions"), 24, QFont::Bold, colorFromHex(QStringLiteral("111827")), card);
    title->setAlignment(Qt::AlignHCenter);
    body->addWidget(title);
    QLabel *subtitle = TextStyle::label(QStringLiteral("Dorizozo needs the following permissions to function properly:"), 16, QFont::Normal,
                                        colorFromHex(QStringLiteral("6B7280")), card);
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setWordWrap(true);
    body->addWidget(subtitle);
    // The rows get a layout of their own, so rebuildRows can empty it without touching the title
    // and subtitle. It must exist before rebuildRows first runs at the end of this constructor.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(16);
    body->addLayout(m_rows);
    column->addLayout(body);
    column->addStretch(1);

    // The manager is shared, so the connections name this view as the receiver and end when the
    // view is destroyed.
    PermissionManager &manager = PermissionManager::shared();
    connect(&manager, &PermissionManager::accessibilityPermissionGrantedChanged, this, &PermissionsView::rebuildRows);
    connect(&manager, &PermissionManager::fileAccessPermissionGrantedChanged, this, &PermissionsView::rebuildRows);
    rebuildRows();
}

void PermissionsView::rebuildRows()
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. It only detaches the
    // item, so both the row widget and the item are deleted here, the widget first because it is
    // reached through the item.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    PermissionManager &manager = PermissionManager::shared();
    // constFirst() needs a list with at least one entry, and this row relies on the capture item
    // being the first. A change to the order of the manager's items would put another permission's
    // name and detail beside the accessibility state.
    const Permissions::Item capture = manager.items().constFirst();
    // Screen capture and hot keys come with the desktop session (X11 or not); its detail says why
    // they are missing, and nothing here can change that.
    m_rows->addWidget(new PermissionRowView(capture.name, capture.detail, manager.accessibilityPermissionGranted(), {}));
    // The folder chooser can create or reopen a Downloads folder, but only one the system names.
    std::function<void()> chooseDownloads;
    // If the system names no folder, chooseDownloads stays empty and the row shows a disabled
    // button. The lambda's reference is to the shared manager, not to a local object, so it
    // remains usable after this method returns.
    if (!Permissions::downloadsFolder().isEmpty())
        chooseDownloads = [&manager] { manager.requestDownloadsFolderAccess(); };
    m_rows->addWidget(new PermissionRowView(QStringLiteral("File Access Permission"), QStringLiteral("Allow Dorizozo to access necessary files"),
                                            manager.fileAccessPermissionGranted(), std::move(chooseDownloads)));
}

void PermissionsView::dismiss()
{
    // window() finds the top-level widget around this view. If that is not a dialog, the cast
    // gives null and Close does nothing.
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->reject();
}
