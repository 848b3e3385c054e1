#include "DeckFixtures.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QByteArray DeckFixtures::deck(int pageCount, bool paintBackground)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPixelSize(48);
        painter.setFont(font);
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1)
                writer.newPage();
            const QRect area(0, 0, 612, 792);
            if (paintBackground)
                painter.fillRect(area, QColor(0x1F, 0x3A, 0x5F));
            painter.setPen(paintBackground ? Qt::white : Qt::black);
            painter.drawText(area, Qt::AlignCenter, QStringLiteral("Slide %1").arg(page));
        }
    }
    return bytes;
}
