// The investor's experience text as the match prompts carry it: counted in user-perceived
// characters, cut to the limit with a marker, and the summariser's answer cleaned.
#pragma once

#include <QString>

#include <optional>

class ExperienceText
{
public:
    static constexpr qsizetype maxExperienceChars = 15000;
    static inline const QString truncationMarker = QStringLiteral("... [TRUNCATED]");

    // Grapheme clusters, so an emoji or an accented letter counts once.
    static qsizetype characterCount(const QString &text);
    // The first maxExperienceChars characters followed by the marker.
    static QString cut(const QString &text);

    // The summariser's answer without code fences and surrounding blanks.
    static QString cleanedSummary(const QString &content);
    // A bracketed list of at least three characters, such as "[1]"; "[]" is the empty list.
    static bool looksLikeJsonList(const QString &text);
};
