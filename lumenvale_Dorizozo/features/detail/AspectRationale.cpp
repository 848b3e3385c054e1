/*
 * Turns stored AI analysis texts into rows a view can show. A rationale goes through
 * parseRationale() and the resulting map through shownAspects(), which walks aspectOrder() because
 * a QMap is sorted by key and not in display order. The functions keep no state beyond that
 * constant list.
 */
#include "features/detail/AspectRationale.h"

#include "models/WordCase.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace AspectRationale {

const QStringList &aspectOrder()
{
    static const QStringList order = {
        QStringLiteral("industry_overlap"),      QStringLiteral("technical_background"), QStringLiteral("problem_familiarity"),
        QStringLiteral("market_exposure"),       QStringLiteral("operational_relevance"), QStringLiteral("network_value"),
        QStringLiteral("growth_experience"),     QStringLiteral("strategic_insight"),
    };
    return order;
}

QString aspectDisplayName(const QString &aspectKey)
{
    // The key is copied first because replace() changes the string in place.
    return WordCase::capitalized(QString(aspectKey).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

QStringList reasonBulletLines(const QString &reason)
{
    QStringList lines;
    for (const QString &line : reason.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

std::optional<QMap<QString, QString>> parseRationale(const QString &reasonToInvest)
{
    // Empty text does not parse to an object and gives nothing, while "{}" gives an empty map.
    const QJsonDocument document = QJsonDocument::fromJson(reasonToInvest.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    QMap<QString, QString> rationale;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value of another type rejects the whole rationale:
        // {"network_value":"x","growth_experience":3} gives nothing, not one entry.
        if (!it.value().isString())
            return std::nullopt;
        rationale.insert(it.key(), it.value().toString());
    }
    return rationale;
}

QList<std::pair<QString, QString>> shownAspects(const QMap<QString, QString> &rationale)
{
    QList<std::pair<QString, QString>> rows;
    for (const QString &key : aspectOrder()) {
        const auto found = rationale.constFind(key);
        // The match is exact, so "n/a" or an empty text still makes a row.
        if (found != rationale.constEnd() && *found != QLatin1String("N/A"))
            rows.append({aspectDisplayName(key), *found});
    }
    return rows;
}

} // namespace AspectRationale
