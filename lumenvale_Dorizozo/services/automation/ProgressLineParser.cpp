/*
 * Turns one progress line of a script into a map of named values, with one reader for each family
 * of scripts. Each reader takes off the prefix and the cause field, splits once to learn the
 * phase, then splits again into as many fields as that phase needs. The second split matters
 * because the last field swallows the remaining colons, so a wrong count would cut a message short
 * or glue a link to it. The readers differ in how strictly they treat the prefix, empty fields and
 * bad numbers.
 */
#include "services/automation/ProgressLineParser.h"

#include "services/automation/ScriptFailureCause.h"

#include <QRegularExpression>


namespace {

bool startsWithSchemeSeparator(const QString &text, qsizetype fieldStart, qsizetype colon)
{
    const QStringView field = QStringView(text).mid(fieldStart, colon - fieldStart);
    const bool scheme = field.compare(u"http", Qt::CaseInsensitive) == 0
                        || field.compare(u"https", Qt::CaseInsensitive) == 0;
    return scheme && QStringView(text).mid(colon + 1).startsWith(u"//");
}

// Text before the prefix is ignored, and of several prefixes the last one counts. A line without
// the prefix gives an empty string.
QString afterLastPrefix(const QString &line)
{
    const qsizetype at = line.lastIndexOf(ProgressLineParser::Prefix);
    return at < 0 ? QString() : line.mid(at + ProgressLineParser::Prefix.size());
}

// Strips spaces and tabs only; other white space stays, unlike with trimmed().
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The body of a progress line without its cause field, whose code goes into the report.
QString withoutCause(const QString &body, ProgressReport &report)
{
    // The cause has to go before the fields are split, or the last field, which keeps the rest of
    // the line, would carry it into the message or link.
    const ScriptFailureCause::Split split = ScriptFailureCause::split(body);
    if (split.code)
        report.info.insert(QStringLiteral("cause"), *split.code);
    return split.rest;
}

// Text that is no integer and numbers beyond 64 bits both give the fallback.
qint64 integerOr(const QString &field, qint64 fallback)
{
    return ProgressLineParser::parseInteger(field).value_or(fallback);
}

// How many fields (the phase included) each phase of the outreach protocol reads.
int outreachFieldCount(const QString &phase)
{
    if (phase == u"START" || phase == u"COMPLETE" || phase == u"SKIPPED")
        return 2;
    if (phase == u"ERROR")
        return 3;
    if (phase == u"PROFILE")
        return 4;
    if (phase == u"STEP")
        return 5;
    return 1;
}

} // namespace

std::optional<qint64> ProgressLineParser::parseInteger(const QString &field)
{
    // The pattern is stricter than toLongLong, which tolerates surrounding blanks: "+7" and "-3"
    // pass, "7 " and "7a" do not.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(field).hasMatch())
        return std::nullopt;
    // The pattern does not limit the length, so ok catches numbers that overflow 64 bits.
    bool ok = false;
    const qint64 value = field.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList ProgressLineParser::splitFields(const QString &text, int maxFields, bool dropEmpty)
{
    QStringList fields;
    qsizetype fieldStart = 0;
    qsizetype searchFrom = 0;
    while (fields.size() < maxFields - 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), searchFrom);
        if (colon < 0)
            break;
        if (startsWithSchemeSeparator(text, fieldStart, colon)) {
            // Only the search moves on; the field still starts at the scheme, which keeps the link
            // in one piece.
            searchFrom = colon + 1;
            continue;
        }
        const QString field = text.mid(fieldStart, colon - fieldStart);
        // A dropped field uses up no place: "START::5" with two fields gives "START" and "5".
        if (!(dropEmpty && field.isEmpty()))
            fields.append(field);
        fieldStart = searchFrom = colon + 1;
    }
    // Empty fields that are dropped do not count, so colons before the last field are skipped.
    while (dropEmpty && fieldStart < text.size() && text.at(fieldStart) == QLatin1Char(':'))
        ++fieldStart;
    const QString rest = text.mid(fieldStart);
    if (!(dropEmpty && rest.isEmpty()))
        fields.append(rest);
    return fields;
}

std::optional<ProgressReport> ProgressLineParser::research(const QString &line)
{
    if (!line.startsWith(Prefix))
        return std::nullopt;
    ProgressReport report;
    const QString body = withoutCause(line.mid(Prefix.size()), report);
    const QStringList head = splitFields(body, 2, true);
    // A body that is empty or only colons has no first field to read.
    if (head.isEmpty()) {
        report.knownPhase = false;
        return report;
    }
    const QString phase = head.first();
    // An error needs a place for the link and one for the message; for the other phases the second
    // field holds everything after the phase.
    const int needed = phase == u"ERROR" ? 3 : 2;
    const QStringList fields = splitFields(body, needed, true);
    // The phase is reported even if the line has too few fields for its other keys. A phase that
    // no branch below names also keeps knownPhase true here.
    report.info.insert(QStringLiteral("phase"), phase);
    if (phase == u"START" && fields.size() >= 2) {
        report.info.insert(QStringLiteral("total"), integerOr(fields.at(1), 0));
    } else if (phase == u"COMPLETE" && fields.size() >= 2) {
        report.info.insert(QStringLiteral("url"), fields.at(1));
    } else if (phase == u"ERROR" && fields.size() >= 3) {
        report.info.insert(QStringLiteral("url"), fields.at(1));
        report.info.insert(QStringLiteral("message"), fields.at(2));
    } else if (phase == u"FAILED" && fields.size() >= 2) {
        report.info.insert(QStringLiteral("message"), fields.at(1));
    } else if (phase == u"REDIRECT" && fields.size() >= 2 && splitFields(body, 3, true).at(1) == u"INVESTOR_TABLE") {
        // The condition splits into three, so that text after the table's name does not spoil the
        // comparison. The plain phase stored above is overwritten.
        report.info.insert(QStringLiteral("phase"), QStringLiteral("REDIRECT:INVESTOR_TABLE"));
    }
    return report;
}

ProgressReport ProgressLineParser::messageGenerator(const QString &line)
{
    ProgressReport report;
    const QString body = withoutCause(afterLastPrefix(line), report);
    // Empty fields are kept here, so the list has a first entry even when the body is empty; the
    // phase is then empty and counts as unknown.
    const QString phase = trimBlanks(splitFields(body, 2, false).first());
    report.info.insert(QStringLiteral("phase"), phase);
    if (phase == u"START") {
        const QStringList fields = splitFields(body, 2, false);
        if (fields.size() >= 2)
            report.info.insert(QStringLiteral("total"), integerOr(fields.at(1), 0));
    } else if (phase == u"PROFILE" || phase == u"SCRAPING" || phase == u"STEP") {
        const QStringList fields = splitFields(body, 4, false);
        // Counts and message are taken separately: "STEP:2:10" still gives both counts, and
        // "STEP:2:10:Open: page" adds the message "Open: page".
        if (fields.size() >= 3) {
            report.info.insert(QStringLiteral("current"), integerOr(fields.at(1), 0));
            report.info.insert(QStringLiteral("total"), integerOr(fields.at(2), 0));
        }
        if (fields.size() >= 4)
            report.info.insert(QStringLiteral("message"), fields.at(3));
    } else if (phase == u"ERROR") {
        // Errors of this script have no link field, so everything after the phase is the message,
        // colons included.
        const QStringList fields = splitFields(body, 2, false);
        if (fields.size() >= 2)
            report.info.insert(QStringLiteral("message"), fields.at(1));
    } else if (phase != u"FINISHED") {
        report.knownPhase = false;
    }
    return report;
}

ProgressReport ProgressLineParser::outreach(const QString &line)
{
    ProgressReport report;
    const QString body = withoutCause(afterLastPrefix(line), report);
    const QString phase = trimBlanks(splitFields(body, 2, false).first());
    // The field count is looked up with the trimmed phase, so blanks around the phase do not
    // change how the line is split.
    const QStringList fields = splitFields(body, outreachFieldCount(phase), false);
    report.info.insert(QStringLiteral("phase"), phase);
    const auto count = fields.size();
    if (phase == u"START" && count >= 2) {
        report.info.insert(QStringLiteral("total"), integerOr(fields.at(1), 0));
    } else if (phase == u"PROFILE" && count >= 4) {
        report.info.insert(QStringLiteral("current"), integerOr(fields.at(1), 0));
        report.info.insert(QStringLiteral("total"), integerOr(fields.at(2), 0));
        report.info.insert(QStringLiteral("url"), fields.at(3));
    } else if (phase == u"STEP" && count >= 4) {
        // An unreadable step number counts as step 1, while an unreadable total becomes 0.
        report.info.insert(QStringLiteral("current"), integerOr(fields.at(1), 1));
        report.info.insert(QStringLiteral("total"), integerOr(fields.at(2), 0));
        if (count >= 5)
            report.info.insert(QStringLiteral("message"), fields.at(4));
    } else if ((phase == u"COMPLETE" || phase == u"SKIPPED") && count >= 2) {
        report.info.insert(QStringLiteral("url"), fields.at(1));
    } else if (phase == u"ERROR" && count >= 3) {
        report.info.insert(QStringLiteral("url"), fields.at(1));
        report.info.insert(QStringLiteral("message"), fields.at(2));
    }
    // Phases with a field count above 1 are the known ones. A bare "START" is therefore known
    // though it has no total, and "FINISHED" is not known here.
    report.knownPhase = outreachFieldCount(phase) > 1;
    return report;
}

std::optional<ProgressReport> ProgressLineParser::namedScript(const QString &line)
{
    if (!line.startsWith(Prefix))
        return std::nullopt;
    ProgressReport report;
    const QString body = withoutCause(line.mid(Prefix.size()), report);
    const QStringList head = splitFields(body, 2, true);
    // Upper case lets "start" match the names below; an empty body gives an empty phase, which
    // ends up unknown.
    const QString phase = head.isEmpty() ? QString() : head.first().toUpper();
    report.info.insert(QStringLiteral("phase"), phase);

    if (phase == u"START") {
        const QStringList fields = splitFields(body, 2, true);
        // Unlike in the readers above, an unreadable total leaves the key out instead of becoming
        // 0.
        if (fields.size() >= 2)
            if (const auto total = parseInteger(fields.at(1)))
                report.info.insert(QStringLiteral("total"), *total);
    } else if (phase == u"PROFILE" || phase == u"STEP") {
        const QStringList fields = splitFields(body, 4, true);
        const auto current = fields.size() >= 4 ? parseInteger(fields.at(1)) : std::nullopt;
        const auto total = fields.size() >= 4 ? parseInteger(fields.at(2)) : std::nullopt;
        if (current && total) {
            report.info.insert(QStringLiteral("current"), *current);
            report.info.insert(QStringLiteral("total"), *total);
            report.info.insert(phase == u"PROFILE" ? QStringLiteral("url") : QStringLiteral("message"), fields.at(3));
        }
    } else if (phase == u"COMPLETE" || phase == u"SKIPPED") {
        const QStringList fields = splitFields(body, 2, true);
        if (fields.size() >= 2)
            report.info.insert(QStringLiteral("url"), fields.at(1));
    } else if (phase == u"ERROR") {
        const QStringList message = splitFields(body, 2, true);
        report.info.insert(QStringLiteral("message"), message.size() >= 2 ? message.at(1) : QStringLiteral("Unknown error"));
        const QStringList fields = splitFields(body, 3, true);
        // The middle field is a link only if it looks like one: "ERROR:login:expired" gives the
        // message "login:expired" and no url.
        if (fields.size() >= 3 && fields.at(1).contains(u"http"))
            report.info.insert(QStringLiteral("url"), fields.at(1));
    } else {
        // These phases are accepted without further keys; a phase outside this list and the
        // branches above is marked unknown, and the caller logs it instead of posting it.
        static const QStringList quietPhases = {QStringLiteral("BROWSER_RESTART_DEBUG"), QStringLiteral("BROWSER_DEBUG_READY"),
                                                QStringLiteral("FINISHED"), QStringLiteral("ALL_COMPLETE"), QStringLiteral("REDIRECT")};
        report.knownPhase = quietPhases.contains(phase);
    }
    return report;
}
