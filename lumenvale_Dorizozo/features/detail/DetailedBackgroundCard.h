// The detail sheet's "Detailed Background" card for investors without enrichment data: the
// written summary, then the LinkedIn experience and education entries, each list folded
// behind its own button. An investor with none of them gets no card.
#pragma once

#include "models/Education.h"
#include "models/Experience.h"

#include <QList>
#include <QWidget>

#include <optional>

class Investor;

class DetailedBackgroundCard : public QWidget
{
    Q_OBJECT
public:
    // The lists as read from the investor's texts; nothing when a text does not decode.
    DetailedBackgroundCard(const Investor &investor, const std::optional<QList<Experience>> &experiences,
                           const std::optional<QList<Education>> &education, QWidget *parent = nullptr);
    // Whether the card would hold anything under its heading: a summary or an entry.
    static bool hasContent(const Investor &investor, const std::optional<QList<Experience>> &experiences,
                           const std::optional<QList<Education>> &education);

private:
    // The button and, below it, the entries it opens and closes.
    QWidget *foldedList(const QString &objectName, const QString &title, const QList<QWidget *> &entries);
};
