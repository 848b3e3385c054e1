#include "ui/ButtonText.h"

namespace ButtonText {

QString literal(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString shown(const QString &buttonText)
{
    QString text;
    text.reserve(buttonText.size());
    for (qsizetype index = 0; index < buttonText.size(); ++index) {
        if (buttonText.at(index) != QLatin1Char('&')) {
            text.append(buttonText.at(index));
            continue;
        }
        // "&&" stands for one ampersand; a lone one only marks the next letter.
        if (index + 1 < buttonText.size() && buttonText.at(index + 1) == QLatin1Char('&')) {
            text.append(QLatin1Char('&'));
            ++index;
        }
    }
    return text;
}

} // namespace ButtonText
