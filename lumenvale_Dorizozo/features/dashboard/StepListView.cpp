#include "features/dashboard/StepListView.h"

#include "ui/AnimationClock.h"

#include <QListView>

namespace StepListView {

QListView *make(QWidget *parent, const QString &objectName, int maximumHeight)
{
    auto *list = new QListView(parent);
    list->setObjectName(objectName);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMaximumHeight(maximumHeight);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    new AnimatedWidgetHelper(list->viewport());
    return list;
}

} // namespace StepListView
