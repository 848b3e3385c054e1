/*
 * Turns the search's filter state into one JSON object and back. Writing puts each member under a
 * key of its own name. Reading happens in two passes over the same object: the list members go
 * through SavedListReader, then the plain texts and flags through JsonRowReader, and each pass is
 * checked for failure once, after its last read. A state is handed out only when both passes
 * succeeded, so a caller gets a complete state or an error and never a partly filled one.
 */
#include "features/search/SavedFilterState.h"

#include "models/JsonRowReader.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonArray savedFilterTextArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

// Tells a missing key (KeyNotFound) from a value that is present but no array, such as null
// (TypeMismatch). One element that is not a string rejects the whole list: ["a", 3] fails instead
// of giving "a" alone. An empty array is a valid, empty list.
Decoded<QStringList> savedTextList(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return DecodeError{value.isUndefined() ? DecodeError::Kind::KeyNotFound : DecodeError::Kind::TypeMismatch, key};
    QStringList texts;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return DecodeError{DecodeError::Kind::TypeMismatch, key, QStringLiteral("expected strings")};
        texts.append(element.toString());
    }
    return texts;
}

// Reads the lists one after another and keeps the first failure.
class SavedListReader
{
public:
    explicit SavedListReader(const QJsonObject &object) : m_object(object) {}

    // Unset until the first list fails. It has to be checked once the lists are read, because a
    // failed read hands back an empty list that looks the same as a stored empty one.
    std::optional<DecodeError> error;

    QList<ColumnFilter> values(const QString &key)
    {
        return take(ColumnFilter::listFromJson(m_object.value(key), key));
    }
    QList<HierarchicalFilter> tree(const QString &key)
    {
        return take(HierarchicalFilter::listFromJson(m_object.value(key), key));
    }
    QStringList texts(const QString &key) { return take(savedTextList(m_object, key)); }

private:
    // Unwraps one decoded list. Each list is decoded before this runs, but once an error is held
    // the result is dropped, so with roleFilters and nameFilters both malformed the error kept is
    // the one from roleFilters, which is read first.
    template<typename T>
    T take(Decoded<T> decoded)
    {
        if (error)
            return {};
        if (!decoded) {
            error = decoded.error();
            return {};
        }
        return std::move(decoded).value();
    }

    QJsonObject m_object;
};

} // namespace

QByteArray SavedFilterState::toJson() const
{
    // These keys are spelled again in fromJson, where each is required. A key renamed or added on
    // one side alone makes states written here fail to load.
    const QJsonObject object{
        {QStringLiteral("roleFilters"), ColumnFilter::listToJson(roleFilters)},
        {QStringLiteral("locationFilters"), HierarchicalFilter::listToJson(locationFilters)},
        {QStringLiteral("organizationFilters"), ColumnFilter::listToJson(organizationFilters)},
        {QStringLiteral("categoryFilters"), ColumnFilter::listToJson(categoryFilters)},
        {QStringLiteral("descriptionFilters"), ColumnFilter::listToJson(descriptionFilters)},
        {QStringLiteral("fundingFilters"), ColumnFilter::listToJson(fundingFilters)},
        {QStringLiteral("industryFilters"), HierarchicalFilter::listToJson(industryFilters)},
        {QStringLiteral("nameFilters"), ColumnFilter::listToJson(nameFilters)},
        {QStringLiteral("roleSearchQuery"), roleSearchQuery},
        {QStringLiteral("organizationSearchQuery"), organizationSearchQuery},
        {QStringLiteral("descriptionSearchQuery"), descriptionSearchQuery},
        {QStringLiteral("nameSearchQuery"), nameSearchQuery},
        {QStringLiteral("searchQuery"), searchQuery},
        {QStringLiteral("locationSearchQuery"), locationSearchQuery},
        {QStringLiteral("activeSearchLocationFilters"), savedFilterTextArray(activeSearchLocationFilters)},
        {QStringLiteral("activeSearchNameFilters"), savedFilterTextArray(activeSearchNameFilters)},
        {QStringLiteral("activeSearchRoleFilters"), savedFilterTextArray(activeSearchRoleFilters)},
        {QStringLiteral("hasUserModifiedFilters"), hasUserModifiedFilters},
        {QStringLiteral("isIndividualAngelSelected"), isIndividualAngelSelected},
        {QStringLiteral("isInvestmentPartnerSelected"), isInvestmentPartnerSelected},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Decoded<SavedFilterState> SavedFilterState::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Covers text that does not parse, empty input, and valid JSON whose top level is not an
    // object, such as an array.
    if (!document.isObject())
        return DecodeError{DecodeError::Kind::DataCorrupted, {}, parseError.errorString()};
    const QJsonObject object = document.object();

    SavedFilterState state;
    SavedListReader lists(object);
    state.roleFilters = lists.values(QStringLiteral("roleFilters"));
    state.locationFilters = lists.tree(QStringLiteral("locationFilters"));
    state.organizationFilters = lists.values(QStringLiteral("organizationFilters"));
    state.categoryFilters = lists.values(QStringLiteral("categoryFilters"));
    state.descriptionFilters = lists.values(QStringLiteral("descriptionFilters"));
    state.fundingFilters = lists.values(QStringLiteral("fundingFilters"));
    state.industryFilters = lists.tree(QStringLiteral("industryFilters"));
    state.nameFilters = lists.values(QStringLiteral("nameFilters"));
    state.activeSearchLocationFilters = lists.texts(QStringLiteral("activeSearchLocationFilters"));
    state.activeSearchNameFilters = lists.texts(QStringLiteral("activeSearchNameFilters"));
    state.activeSearchRoleFilters = lists.texts(QStringLiteral("activeSearchRoleFilters"));
    // Must come before the state is used, since a failed list is only an empty one in it. It also
    // means that a bad list is reported ahead of any missing text or flag.
    if (lists.error)
        return *lists.error;

    // Like the list reader, this one is asked for its error only after the last read, so the
    // values assigned in between count only if that check passes.
    JsonRowReader reader(object);
    state.roleSearchQuery = reader.requiredText(QStringLiteral("roleSearchQuery"));
    state.organizationSearchQuery = reader.requiredText(QStringLiteral("organizationSearchQuery"));
    state.descriptionSearchQuery = reader.requiredText(QStringLiteral("descriptionSearchQuery"));
    state.nameSearchQuery = reader.requiredText(QStringLiteral("nameSearchQuery"));
    state.searchQuery = reader.requiredText(QStringLiteral("searchQuery"));
    state.locationSearchQuery = reader.requiredText(QStringLiteral("locationSearchQuery"));
    state.hasUserModifiedFilters = reader.requiredFlag(QStringLiteral("hasUserModifiedFilters"));
    state.isIndividualAngelSelected = reader.requiredFlag(QStringLiteral("isIndividualAngelSelected"));
    state.isInvestmentPartnerSelected = reader.requiredFlag(QStringLiteral("isInvestmentPartnerSelected"));
    if (reader.failed())
        return reader.error();
    return state;
}
