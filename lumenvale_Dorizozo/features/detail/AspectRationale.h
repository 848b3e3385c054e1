// The AI analysis texts of a researched investor: the eight matching aspects in display order,
// their titles, the per-aspect rationale object and the lines of a bulleted reason.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace AspectRationale {

// "industry_overlap", "technical_background", ... "strategic_insight".
const QStringList &aspectOrder();

// "industry_overlap" -> "Industry Overlap".
QString aspectDisplayName(const QString &aspectKey);

// The reason's lines, each trimmed, empty ones dropped, in order.
QStringList reasonBulletLines(const QString &reason);

// The rationale as an object of strings keyed by aspect; nothing when it is not JSON, not an
// object, or holds any value that is not a string.
std::optional<QMap<QString, QString>> parseRationale(const QString &reasonToInvest);

// The (title, text) rows to show, in aspect order: only known aspects whose value is not "N/A".
QList<std::pair<QString, QString>> shownAspects(const QMap<QString, QString> &rationale);

} // namespace AspectRationale
