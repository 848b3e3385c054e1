// A queued investor as a painted placeholder row while research runs: pulsing grey bars in the
// table's columns, a LinkedIn link to the queued profile and the investor's name once found; or,
// once its research failed, that it failed and why in place of the bars.
// Also the link forms by which a queued link is looked up in the investor directory.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

class ProcessingSkeletonRow
{
public:
    static constexpr int height = 16 + 36 + 16;
    static inline const QString linkedInDomain = QStringLiteral("linkedin.com");
    static inline const QString profilePrefix = QStringLiteral("linkedin.com/in/");

    // The words after "/in/" with capitals ("Processing Investor" without "/in/").
    static QString displayName(const QString &link);
    // Lower case, trimmed, without scheme, "www.", trailing "/", query and fragment.
    static QString normalizedLink(const QString &link);
    // The link texts a directory row's "linkedin" may hold for this queued link, each once.
    static QStringList linkVariants(const QString &link);

    // Paints the row; pulse is the bars' opacity (1.0 to 0.5). An empty name paints a bar. A
    // failure (why the research failed) stands in the row's research columns instead of bars.
    static void paint(QPainter *painter, const QRect &row, const QString &name, bool hasLink, double pulse,
                      const std::optional<QString> &failure = std::nullopt);
    // What a row whose research failed says in its research columns.
    static QString failureText(const QString &failure);
    static QRect linkIconRect(const QRect &row);
};
