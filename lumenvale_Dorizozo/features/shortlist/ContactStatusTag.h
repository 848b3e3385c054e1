// The outreach status of a shortlist row as a pill: a dot in the status colour and a readable
// form of the stored status, on a grey capsule outlined in the status colour.
#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;

class ContactStatusTag
{
public:
    static QString displayText(const QString &status);
    static QColor statusColor(const QString &status);

    static QSize size(const QString &status);
    // Paints the tag with its top-left corner at topLeft.
    static void paint(QPainter *painter, const QPoint &topLeft, const QString &status);
};
