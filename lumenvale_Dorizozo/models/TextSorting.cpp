#include "models/TextSorting.h"

#include <algorithm>

namespace {

// Canonically equivalent texts (a precomposed letter and its decomposed form) get one key;
// UCS-4 keeps characters beyond the BMP in code-point order, which UTF-16 comparison does not.
QList<uint> sortKey(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

void TextSorting::sortStrings(QStringList &texts)
{
    QList<std::pair<QList<uint>, QString>> keyed;
    keyed.reserve(texts.size());
    for (const QString &text : std::as_const(texts))
        keyed.append({sortKey(text), text});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype index = 0; index < keyed.size(); ++index)
        texts[index] = keyed[index].second;
}
