// The investor search's filter state: what the clause builder reads and what is kept across
// launches as one JSON document of twenty keys, every one required when it is read back.
#pragma once

#include "features/search/ColumnFilter.h"
#include "models/Decoded.h"
#include "models/HierarchicalFilter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct SavedFilterState
{
    QList<ColumnFilter> roleFilters;
    QList<HierarchicalFilter> locationFilters;
    QList<ColumnFilter> organizationFilters;
    QList<ColumnFilter> categoryFilters;
    QList<ColumnFilter> descriptionFilters;
    QList<ColumnFilter> fundingFilters;
    QList<HierarchicalFilter> industryFilters;
    QList<ColumnFilter> nameFilters;
    QString roleSearchQuery;
    QString organizationSearchQuery;
    QString descriptionSearchQuery;
    QString nameSearchQuery;
    QString searchQuery;
    QString locationSearchQuery;
    QStringList activeSearchLocationFilters;
    QStringList activeSearchNameFilters;
    QStringList activeSearchRoleFilters;
    bool hasUserModifiedFilters = false;
    bool isIndividualAngelSelected = false;
    bool isInvestmentPartnerSelected = false;

    // Compact JSON with all twenty keys.
    QByteArray toJson() const;
    // Fails when any key is missing or holds another type; unknown keys are ignored.
    static Decoded<SavedFilterState> fromJson(const QByteArray &json);
};
