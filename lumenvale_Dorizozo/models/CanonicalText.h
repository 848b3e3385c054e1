// Text comparisons the way a person reads text: equal under Unicode canonical equivalence,
// and lengths counted in user-perceived characters rather than code units.
#pragma once

#include <QString>

class CanonicalText
{
public:
    static bool equal(const QString &a, const QString &b);
    static int characterCount(const QString &text);
    // The first `count` user-perceived characters; never splits one.
    static QString leadingCharacters(const QString &text, int count);
};
