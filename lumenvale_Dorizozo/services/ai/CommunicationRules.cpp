/*
 * Supplies the writing rules as one block of text for the prompts, and offers two console helpers.
 * block puts a heading of the caller's choice over the lines from ruleLines, so prompts with
 * different headings still share the same rules. The helpers don't depend on the rules.
 */
#include "services/ai/CommunicationRules.h"

#include <QLocale>

#include <iostream>

const QStringList &CommunicationRules::ruleLines()
{
    // Built once on the first call and then shared, so the returned reference stays valid until
    // the program ends. The order here is the order in the prompt.
    static const QStringList lines = {
        QStringLiteral("- Use clear, simple language."),
        QStringLiteral("- Style should be spartan and informative."),
        QStringLiteral("- Use short, concise sentences."),
        QStringLiteral("- Use active voice; avoid passive voice."),
        QStringLiteral("- Focus on practical, actionable insights."),
        QStringLiteral("- NO bullet points, NO dashes, NO lists with symbols."),
        QStringLiteral("- Whenever possible, use data and examples for support."),
        QStringLiteral("- Address the reader directly with \"you\" and \"your.\""),
        QStringLiteral("- Avoid the em dash (\u2014) in your response. Use only commas, periods, or other standard punctuation marks instead. If you want to connect thoughts, use a period. No em dash."),
        QStringLiteral("- Avoid constructions like \"\u2026not only that, but also\u2026\"."),
        QStringLiteral("- Avoid metaphors and clich\u00e9s."),
        QStringLiteral("- Avoid generalizations."),
        QStringLiteral("- Avoid introductory phrases such as: \"in conclusion,\" \"finally,\" etc."),
        QStringLiteral("- No warnings or notes in the output, only what's requested."),
        QStringLiteral("- Omit unnecessary adjectives and adverbs."),
        QStringLiteral("- No hashtags."),
        QStringLiteral("- No semicolons."),
        QStringLiteral("- No Markdown formatting whatsoever."),
        QStringLiteral("- No asterisks for emphasis or formatting."),
        QStringLiteral("- No formatting symbols like # or ** or *** or - or \u2022"),
        QStringLiteral("- Write in plain text paragraphs only."),
        QStringLiteral("- Avoid the following words: \"can, may, only, that, very, really, literally, actually, certainly, probably, basically, could, perhaps, dive in, begin, insightful, renowned, shed light, shape, shaping, imagine, area, gamechanger, unlock, discover, skyrocket, abyss, you are not alone, in a world, revolutionize, disruptive, use, usage, deep dive, carpet, highlight, reveal, central, complex, explain, therefore, also, area, however, use, exciting, groundbreaking, cutting-edge, remarkable, it, remains to be seen, insight into, navigate, landscape, drastic, proof, in summary, in conclusion, moreover, boost, fast-growing, opens up, powerful, questions, ever-changing.\""),
    };
    return lines;
}

QString CommunicationRules::block(const QString &heading)
{
    // The heading becomes the first list entry, so join puts line feeds between entries only.
    // Callers add their own line feed if more text follows.
    return (QStringList{heading} + ruleLines()).join(QLatin1Char('\n'));
}

void CommunicationRules::printLine(const QString &line)
{
    // The text goes out as UTF-8, and std::endl flushes it, so a line shows at once even when
    // output is piped.
    std::cout << line.toStdString() << std::endl;
}

QString CommunicationRules::formatScore(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The test for "n" keeps "inf" and "nan" unchanged, and the test for "e" keeps exponents
    // intact: 1 becomes "1.0", but "1e+20" stays.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}
