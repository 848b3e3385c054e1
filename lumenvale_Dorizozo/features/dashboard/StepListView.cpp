/*
 * Builds a list view whose maximum height follows its model: as rows come and go, the given limit
 * is cut down to a multiple of the first row's height.
 */
#include "features/dashboard/StepListView.h"

#include "ui/AnimationClock.h"

#include <QListView>

#include <algorithm>

namespace StepListView {

namespace {

// At most the given height, cut to whole rows: a row cut through at the list's foot reads as a
// fault, not as more to scroll to.
class WholeRowsListView : public QListView
{
public:
    WholeRowsListView(QWidget *parent, int heightLimit)
        : QListView(parent)
        , m_heightLimit(heightLimit)
    {
        setMaximumHeight(heightLimit);
    }

    void setModel(QAbstractItemModel *model) override
    {
        QListView::setModel(model);
        for (const auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, change, this, &WholeRowsListView::fitWholeRows);
        connect(model, &QAbstractItemModel::modelReset, this, &WholeRowsListView::fitWholeRows);
        connect(model, &QAbstractItemModel::layoutChanged, this, &WholeRowsListView::fitWholeRows);
        // Rows the model already holds send no signal, so they are measured here.
        fitWholeRows();
    }

private:
    void fitWholeRows()
    {
        // The first row stands for all, as make() sets uniform item sizes. Without a model or rows
        // this is 0 and the full limit applies.
        const int row = model() && model()->rowCount() > 0 ? sizeHintForRow(0) + 2 * spacing() : 0;
        // Integer division drops the part row: a limit of 300 with rows of 44 gives 6 * 44 = 264.
        // A row taller than the limit still gets its full height.
        setMaximumHeight(row > 0 ? std::max(row, m_heightLimit / row * row) : m_heightLimit);
    }

    int m_heightLimit;
};

} // namespace

QListView *make(QWidget *parent, const QString &objectName, int maximumHeight)
{
    auto *list = new WholeRowsListView(parent, maximumHeight);
    list->setObjectName(objectName);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    new AnimatedWidgetHelper(list->viewport());
    return list;
}

} // namespace StepListView
