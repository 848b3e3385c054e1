#include "features/inbox/InboxPlaceholders.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace InboxPlaceholders {

QWidget *skeletonBubble(bool fromUser, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 5, 10, 5);
    auto *bubble = new CardFrame(row, Palette::withOpacity(Palette::slateGray(), 0.5), QColor(Qt::transparent), 12);
    bubble->setMaximumWidth(250);
    auto *bars = new QVBoxLayout(bubble);
    bars->setContentsMargins(12, 8, 12, 8);
    bars->setSpacing(6);
    for (const int width : {160, 200, 120}) {
        auto *bar = new SkeletonView(bubble, 4);
        bar->setFixedSize(width, 14);
        bars->addWidget(bar);
    }
    if (fromUser)
        layout->addStretch(1);
    layout->addWidget(bubble);
    if (!fromUser)
        layout->addStretch(1);
    return row;
}

QWidget *skeletonRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    auto *circle = new SkeletonView(row, 20);
    circle->setFixedSize(40, 40);
    layout->addWidget(circle);
    auto *bars = new QVBoxLayout;
    bars->setSpacing(6);
    for (const QSize size : {QSize(120, 14), QSize(180, 12), QSize(50, 10)}) {
        auto *bar = new SkeletonView(row, 4);
        bar->setFixedSize(size);
        bars->addWidget(bar);
    }
    layout->addLayout(bars);
    layout->addStretch(1);
    return row;
}

QWidget *iconMessage(const QString &icon, const QString &title, const QString &caption, const QMargins &margins, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(Icons::pixmap(icon, {48, 48}, Palette::steelGray(), box->devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    layout->addWidget(glyph);
    QLabel *heading = TextStyle::label(title, 15, QFont::DemiBold, Palette::inkBlack(), box);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    QLabel *detail = TextStyle::label(caption, 11, QFont::Normal, Palette::steelGray(), box);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    layout->addWidget(detail);
    layout->addStretch(1);
    return box;
}

} // namespace InboxPlaceholders
