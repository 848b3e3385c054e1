// Reads the "PROGRESS:" lines that the automation scripts write into the user info of an
// "AutomationProgress" notification. Each phase is split into only as many fields as it needs:
// its last field keeps the rest of the line, and a link keeps the colon after its scheme. A
// failure line's cause field ("...:cause=<code>") is taken off the line; its code is the key "cause".
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

struct ProgressReport
{
    QVariantMap info;       // "phase" and the keys of that phase
    bool knownPhase = true; // false: a phase the protocol does not name
};

class ProgressLineParser
{
public:
    static inline const QString Prefix = QStringLiteral("PROGRESS:");

    // The research script: lines that begin with the prefix. Nothing when the line is not a
    // progress line or holds no phase. A redirect to the investor table becomes the phase
    // "REDIRECT:INVESTOR_TABLE"; "FAILED" (nothing went through) carries its message.
    static std::optional<ProgressReport> research(const QString &line);

    // The message generator: the text after the last prefix of the line. Unknown phases are
    // reported with knownPhase false but still carry their phase.
    static ProgressReport messageGenerator(const QString &line);

    // The connection-request and warm-introduction sending scripts: the text after the last
    // prefix of the line.
    static ProgressReport outreach(const QString &line);

    // The inbox scripts: lines that begin with the prefix; the phase in upper case. Nothing
    // when the line is not a progress line; knownPhase false for a phase not to be posted.
    static std::optional<ProgressReport> namedScript(const QString &line);

    // A base-10 integer with an optional sign and nothing around it, within 64 bits.
    static std::optional<qint64> parseInteger(const QString &field);

    // Splits at ":" into at most maxFields fields, the last keeping the rest of the text.
    // "http:" and "https:" followed by "//" are part of a field, not a separator.
    static QStringList splitFields(const QString &text, int maxFields, bool dropEmpty);
};
