// The text order of the filter trees: ascending by Unicode code points after canonical
// normalisation, so for plain ASCII it is byte order ("Z" before "a", "Go" before "Good").
#pragma once

#include <QStringList>

class TextSorting
{
public:
    static void sortStrings(QStringList &texts);
};
