/*
 * Builds a column from a header and a card list, and turns global drag points into marks and
 * moves. Marking and dropping test the same two areas, the header and the list's viewport, and ask
 * the list for the row in the same way, so the card lands where the mark was shown. A drop changes
 * only the model, whose reset then refreshes the count. Drag signals from the list are passed on
 * unchanged, so that an owner of several columns can ask each one about the point.
 */
#include "features/outreach/KanbanColumn.h"

#include "features/outreach/BoardCardList.h"
#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorCardDelegate.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

// The model must not be null, as its column is read here. Neither the model nor the delegate gets
// this widget as parent, so both must be kept alive elsewhere. The header is declared before the
// count label in the class and so is built first, which the label needs as its parent.
KanbanColumn::KanbanColumn(BoardColumnModel *model, InvestorCardDelegate *delegate, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_list(new BoardCardList(this))
    , m_header(new QWidget(this))
    , m_count(TextStyle::label(QString(), 13, QFont::Normal, Palette::steelGray(), m_header))
{
    setObjectName(QStringLiteral("kanbanColumn_%1").arg(model->column().key));
    setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_header->setObjectName(QStringLiteral("kanbanColumnHeader"));
    // Lets the plain widget paint its style sheet background. The unmarked style already has a
    // transparent 1px border, so marking changes colours only and shifts nothing.
    m_header->setAttribute(Qt::WA_StyledBackground);
    // Marked while a dragged card is over it: let go there, the card goes to the column's top.
    m_header->setStyleSheet(QStringLiteral("#kanbanColumnHeader { border: 1px dashed transparent; border-radius: 8px; }"
                                           "#kanbanColumnHeader[dropTarget=\"true\"] { background: rgba(228,134,94,0.1); border-color: %1; }")
                                .arg(Palette::accentOrange().name()));
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(10, 4, 10, 4);
    auto *title = TextStyle::label(model->column().title, 15, QFont::DemiBold, Palette::inkBlack(), m_header);
    title->setObjectName(QStringLiteral("kanbanColumnTitle"));
    m_count->setObjectName(QStringLiteral("kanbanColumnCount"));
    m_count->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 3px 8px; }").arg(Palette::paleGray().name()));
    header->addWidget(title);
    header->addWidget(m_count);
    header->addStretch(1);
    layout->addWidget(m_header);

    m_list->setObjectName(QStringLiteral("kanbanColumnList"));
    m_list->setModel(model);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    // The view accepts drops but starts no drag of its own; a card's drag is reported through the
    // list's signals connected below.
    m_list->setDragDropMode(QAbstractItemView::DropOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);

    connect(m_list, &BoardCardList::cardClicked, this, [this](int row) { Q_EMIT investorSelected(m_model->investorAt(row)); });
    connect(m_list, &BoardCardList::cardDragMoved, this, &KanbanColumn::cardDragMoved);
    connect(m_list, &BoardCardList::cardDropped, this, &KanbanColumn::cardDropped);
    connect(m_list, &BoardCardList::cardDragCancelled, this, &KanbanColumn::cardDragCancelled);
    // The count follows resets only: a model change announced just as inserted or removed rows
    // would leave the old number standing.
    connect(model, &QAbstractItemModel::modelReset, this, &KanbanColumn::refreshCount);
    // Covers a model that was filled before the connection was made.
    refreshCount();
}

void KanbanColumn::refreshCount()
{
    m_count->setText(QString::number(m_model->rowCount()));
}

std::optional<QPoint> KanbanColumn::visiblePoint(const QWidget *part, const QPoint &globalPosition)
{
    // Each ancestor clips the part: a point outside any of them shows something else there.
    for (const QWidget *widget = part; widget; widget = widget->parentWidget()) {
        if (!widget->rect().contains(widget->mapFromGlobal(globalPosition)))
            return std::nullopt;
        // A window is not clipped by its parent widget, so the climb ends here.
        if (widget->isWindow())
            break;
    }
    return part->mapFromGlobal(globalPosition);
}

bool KanbanColumn::markDropTarget(const QPoint &globalPosition)
{
    if (visiblePoint(m_header, globalPosition)) {
        // The card would go before the first one: the list marks that place too, as the card's
        // picture covers most of the title.
        const bool empty = m_model->rowCount() == 0;
        // Row 0 stands for the place before the first card. An empty column has no such row, so
        // its end zone is marked instead.
        m_list->setDropTarget(empty ? std::nullopt : std::optional<int>(0), empty);
        setHeaderTargeted(true);
        return true;
    }
    // The pointer may have just moved from the header down to the list, so the header's mark goes
    // before the list is tested.
    setHeaderTargeted(false);
    const std::optional<QPoint> point = visiblePoint(m_list->viewport(), globalPosition);
    if (!point) {
        clearDropTarget();
        return false;
    }
    const std::optional<int> row = m_list->targetRowAt(*point);
    // Either a row or the end zone is marked, not both: row 2 gives (2, false), no row gives
    // (none, true).
    m_list->setDropTarget(row, !row);
    return true;
}

bool KanbanColumn::dropCard(const QString &investorId, const QPoint &globalPosition)
{
    const bool onHeader = visiblePoint(m_header, globalPosition).has_value();
    const std::optional<QPoint> point = visiblePoint(m_list->viewport(), globalPosition);
    const std::optional<int> row = point ? m_list->targetRowAt(*point) : std::nullopt;
    // Cleared before the checks below, so a drop that is refused leaves no mark behind either.
    clearDropTarget();
    if ((!point && !onHeader) || investorId.isEmpty())
        return false;
    // On the title or count the card goes before the column's first card.
    const std::optional<qint64> position = onHeader ? (m_model->rowCount() > 0 ? std::optional<qint64>(0) : std::nullopt)
                                           : row    ? std::optional<qint64>(*row)
                                                    : std::nullopt;
    // The position is the row the card goes before: 2 when let go on row 2, 0 on the header of a
    // filled column, and none in the end zone or on the header of an empty column.
    m_model->dropInvestor(investorId, position);
    return true;
}

void KanbanColumn::clearDropTarget()
{
    m_list->setDropTarget(std::nullopt, false);
    setHeaderTargeted(false);
}

void KanbanColumn::setHeaderTargeted(bool targeted)
{
    // A property not yet set reads as false, so the first call with false does nothing. The check
    // also spares a restyle on each drag move within the same area.
    if (m_header->property("dropTarget").toBool() == targeted)
        return;
    m_header->setProperty("dropTarget", targeted);
    // Qt does not reapply property selectors when a property changes; without this pair the header
    // would keep its old look.
    m_header->style()->unpolish(m_header);
    m_header->style()->polish(m_header);
    m_header->update();
}

bool KanbanColumn::isHeaderTargeted() const
{
    return m_header->property("dropTarget").toBool();
}
