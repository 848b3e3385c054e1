/*
 * Shows the imported investors in a table whose only live cells are the remove symbol and links
 * that can be opened. Rows go straight to the model, the delegate paints them, and isPressable()
 * decides both the cursor and whether a click acts, so the two always agree. A click on remove
 * only emits the row's link; the row stays until the owner passes a new list to setRows().
 */
#include "features/csv/CSVInvestorTableView.h"

#include "features/csv/CSVInvestorCellDelegate.h"
#include "features/csv/CSVInvestorTableModel.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace {

QColor csvTableGround()
{
    return QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f);
}

} // namespace

CSVInvestorTableView::CSVInvestorTableView(QWidget *parent)
    : QTableView(parent)
    , m_model(new CSVInvestorTableModel(this))
{
    setObjectName(QStringLiteral("csvInvestorTable"));
    setModel(m_model);
    // The view does not take ownership of a delegate, so the parent given here is what frees it.
    setItemDelegate(new CSVInvestorCellDelegate(this));
    setMinimumHeight(400);
    // Set before the row height is worked out below, which is measured from this font.
    setFont(TextStyle::font(13));
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);

    QPalette ground = palette();
    ground.setColor(QPalette::Base, csvTableGround());
    ground.setColor(QPalette::Window, csvTableGround());
    ground.setColor(QPalette::Text, Palette::pureWhite());
    ground.setColor(QPalette::Button, csvTableGround());
    ground.setColor(QPalette::ButtonText, Palette::slateGray());
    setPalette(ground);

    verticalHeader()->hide();
    // Fixed heights let the view place ten thousand rows without measuring them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The same formula as the delegate's sizeHint(); with fixed rows this value is the one that
    // counts, and it leaves room for two text lines.
    verticalHeader()->setDefaultSectionSize(2 * fontMetrics().height() + 16);
    QHeaderView *header = horizontalHeader();
    header->setFont(TextStyle::font(12, QFont::DemiBold));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setMinimumSectionSize(40);
    // The border colour is written with its alpha (HexArgb), since the plain name() would drop it
    // and give solid white.
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; border-bottom: 1px solid %3;"
                                         " padding: 6px 8px; }")
                              .arg(csvTableGround().name(), Palette::slateGray().name(), QColor(255, 255, 255, 30).name(QColor::HexArgb)));
    header->setSectionResizeMode(CSVInvestorTableModel::RemoveColumn, QHeaderView::Fixed);
    // One width for each column in the order of the model's enum. A column added there needs a
    // width here too, or the loop reads past the array.
    const int idealWidths[] = {40, 300, 200, 100, 300, 300};
    for (int column = 0; column < CSVInvestorTableModel::ColumnCount; ++column)
        header->resizeSection(column, idealWidths[column]);
    header->setStretchLastSection(true);

    connect(this, &QAbstractItemView::clicked, this, &CSVInvestorTableView::handleClick);
}

void CSVInvestorTableView::setRows(const QList<CombinedProfileData> &rows)
{
    m_model->setRows(rows);
}

bool CSVInvestorTableView::isPressable(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    if (index.column() == CSVInvestorTableModel::RemoveColumn)
        return true;
    // The model gives no address for a link that cannot be opened, which makes such a cell inert.
    return index.column() == CSVInvestorTableModel::LinkColumn && index.data(CSVInvestorTableModel::LinkAddressRole).isValid();
}

void CSVInvestorTableView::handleClick(const QModelIndex &index)
{
    if (!isPressable(index))
        return;
    if (index.column() == CSVInvestorTableModel::RemoveColumn) {
        // The link text is sent rather than a row number, so the request still names the right
        // investor if the rows have moved.
        Q_EMIT deleteRequested(index.data(CSVInvestorTableModel::ImportedLinkRole).toString());
        return;
    }
    WebLinks::open(index.data(CSVInvestorTableModel::LinkAddressRole).toUrl());
}

void CSVInvestorTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    // Beside or below the cells indexAt() gives an invalid index, which is not pressable and
    // brings the arrow back.
    viewport()->setCursor(isPressable(indexAt(event->position().toPoint())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

int CSVInvestorTableView::rowsOnScreen() const
{
    // Counts whole rows only: a height of 420 with rows of 50 gives 8. The inner limit prevents a
    // division by zero, the outer one gives 1 for a view not yet laid out or lower than a row.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}
