/*
 * Converts between QUuid values and the text forms in use: a pattern check guards parsing, and
 * each writer starts from Qt's brace-free text.
 */
#include "models/UuidText.h"

#include <QRegularExpression>

std::optional<QUuid> UuidText::parse(const QString &text)
{
    static const QRegularExpression canonical(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // QUuid::fromString() also takes braced text, so the pattern has to decide first.
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QString UuidText::upper(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString UuidText::lower(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

QString UuidText::userKey(const QString &baseKey, const QUuid &user)
{
    return baseKey + QLatin1Char('_') + upper(user);
}

QUuid UuidText::random()
{
    return QUuid::createUuid();
}
