// The built-in guidance for each slide type of a pitch deck: what the slide must show, and the
// mistakes that cost founders meetings. It is the slide experts' whole knowledge.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class SlideGuidance
{
public:
    // Every (slide type key, guidance text) pair, in deck order.
    static const QList<QPair<QString, QString>> &entries();
    // The guidance for a slide type key, or nothing when the key has none.
    static std::optional<QString> text(const QString &slideTypeKey);
};
