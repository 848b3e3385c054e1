// Reads a drawn table the way the founder's eye does: where a header's title and the texts of
// its column's cells stand, taken from what the table's widgets paint (delegate rows included).
#pragma once

#include "ScreenAudit.h"

#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

class PaintedColumns
{
public:
    explicit PaintedColumns(QWidget *table)
        : m_texts(screens::paintedTexts(table))
    {
    }

    // A leading-aligned cell's text starts where its header's title starts; a cell that begins
    // with the LinkedIn mark may start up to the mark's width later.
    void expectLeading(const QString &header, const QString &cell, double markWidth = 0) const
    {
        const double left = title(header).left();
        expectSome(header, cell, [&](const QRectF &area) { return area.left() >= left - 1 && area.left() <= left + markWidth + 1; });
    }

    // A centred cell's text has its middle under the middle of its header's title.
    void expectCentred(const QString &header, const QString &cell) const
    {
        const double middle = title(header).center().x();
        expectSome(header, cell, [&](const QRectF &area) { return std::abs(area.center().x() - middle) <= 1.5; });
    }

    // Whether some painted text holds this part.
    bool paints(const QString &part) const
    {
        return std::any_of(m_texts.begin(), m_texts.end(), [&part](const screens::PaintedText &text) { return text.text.contains(part); });
    }

private:
    // Header titles are painted before the rows: the first text that reads so.
    QRectF title(const QString &header) const
    {
        for (const screens::PaintedText &text : m_texts) {
            if (text.text == header)
                return text.area;
        }
        ADD_FAILURE() << "no header reads " << header.toStdString();
        return {};
    }

    // Some painted text that starts with the cell's text stands where the check wants it.
    void expectSome(const QString &header, const QString &cell, const std::function<bool(const QRectF &)> &standsRight) const
    {
        QStringList seen;
        for (const screens::PaintedText &text : m_texts) {
            if (!text.text.startsWith(cell))
                continue;
            if (standsRight(text.area))
                return;
            seen.append(QStringLiteral("%1..%2").arg(text.area.left()).arg(text.area.right()));
        }
        const QRectF titleArea = title(header);
        ADD_FAILURE() << cell.toStdString() << " is not under " << header.toStdString() << " (" << titleArea.left() << ".." << titleArea.right()
                      << "); painted at " << (seen.isEmpty() ? QStringLiteral("nowhere") : seen.join(QStringLiteral(", "))).toStdString();
    }

    QList<screens::PaintedText> m_texts;
};
