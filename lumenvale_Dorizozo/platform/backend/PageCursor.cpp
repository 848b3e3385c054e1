#include "platform/backend/PageCursor.h"

namespace {

// The names a column list selects at its top level ("a, b, rel(c, d)" gives a, b and rel(c, d)).
QStringList topLevelItems(const QString &columns)
{
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= columns.size(); ++at) {
        const QChar c = at < columns.size() ? columns.at(at) : QLatin1Char(',');
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            items.append(columns.mid(start, at - start).trimmed());
            start = at + 1;
        }
    }
    return items;
}

// The column list with the key columns added where it names its columns and lacks them.
QString withKeyColumns(const QString &columns, const PageOrder &order)
{
    QStringList items = topLevelItems(columns);
    if (columns.trimmed().isEmpty() || items.contains(QStringLiteral("*")))
        return columns;
    for (const QString &key : {order.column, PageOrder::uniqueColumn}) {
        if (!items.contains(key))
            items.append(key);
    }
    return items.join(QStringLiteral(", "));
}

// A key value as the filter that compares with it; none for a value no order is by.
std::optional<FilterValue> keyValue(const QJsonValue &value)
{
    if (value.isString())
        return FilterValue(value.toString());
    if (value.isDouble())
        return FilterValue(value.toDouble());
    if (value.isBool())
        return FilterValue(value.toBool());
    return std::nullopt;
}

} // namespace

PageCursor::PageCursor(TableRequest request, PageOrder order, qint64 pageSize)
    : m_request(std::move(request))
    , m_order(std::move(order))
    , m_pageSize(qMax<qint64>(1, pageSize))
{
    m_request.columns = withKeyColumns(m_request.columns, m_order);
    m_request.offset.reset();
    m_request.orderings.clear();
}

std::optional<TableRequest> PageCursor::nextPage() const
{
    if (m_done)
        return std::nullopt;
    qint64 page = m_pageSize;
    if (m_request.limit)
        page = qMin(page, *m_request.limit - m_rowsRead);
    if (page <= 0)
        return std::nullopt;
    TableRequest next = m_request;
    next.limit = page;
    next.filters += keyFilters();
    // Counted once per run of pages: with the first page of values, and with the first of nulls.
    next.exactCount = m_request.exactCount && !m_lastId;
    if (readsNullsApart() && !m_inNulls)
        next.orderings.append({m_order.column, m_order.ascending, TableRequest::Nulls::Last});
    // Ties go the order's way too, so that one walk of the index serves the page.
    next.orderings.append({PageOrder::uniqueColumn, m_order.ascending, TableRequest::Nulls::Default});
    return next;
}

QList<BackendFilter> PageCursor::keyFilters() const
{
    QList<BackendFilter> filters;
    if (readsNullsApart()) {
        const BackendFilter isNull = BackendFilter::is(m_order.column, BackendFilter::IsValue::Null);
        filters.append(m_inNulls ? isNull : isNull.negated());
    }
    if (m_lastId)
        filters += afterLastKey();
    return filters;
}

QList<BackendFilter> PageCursor::afterLastKey() const
{
    const QString &id = PageOrder::uniqueColumn;
    const BackendFilter pastId = m_order.ascending ? BackendFilter::gt(id, *m_lastId) : BackendFilter::lt(id, *m_lastId);
    if (!readsNullsApart() || m_inNulls)
        return {pastId};
    const FilterValue value = *keyValue(*m_lastValue);
    const QString &column = m_order.column;
    // The first term alone bounds the index range; the rest picks the rows past the last key.
    const BackendFilter from = m_order.ascending ? BackendFilter::gte(column, value) : BackendFilter::lte(column, value);
    const BackendFilter past = m_order.ascending ? BackendFilter::gt(column, value) : BackendFilter::lt(column, value);
    return {from, BackendFilter::anyOf({past, BackendFilter::allOf({BackendFilter::eq(column, value), pastId})})};
}

bool PageCursor::advance(qsizetype rows, qint64 asked, const QJsonObject &lastRow)
{
    m_rowsRead += rows;
    if (rows < asked) {
        // A short page ends the rows with values; the rows without one come next.
        if (readsNullsApart() && !m_inNulls) {
            m_inNulls = true;
            m_lastId.reset();
        } else {
            m_done = true;
        }
        return true;
    }
    const QJsonValue id = lastRow.value(PageOrder::uniqueColumn);
    if (!id.isString())
        return false;
    if (readsNullsApart() && !m_inNulls) {
        const QJsonValue value = lastRow.value(m_order.column);
        if (!keyValue(value))
            return false;
        m_lastValue = value;
    }
    m_lastId = id.toString();
    return true;
}
