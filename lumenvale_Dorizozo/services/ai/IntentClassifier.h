// Sorts a user's question into one of the assistant's intents by keyword hits.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct IntentClassification
{
    QString primaryIntent;
    double confidence = 0.0;                         // the best score, capped at 1.0
    QList<QPair<QString, double>> secondaryIntents;  // the next two of the ranking, uncapped
    QStringList keywords;                            // every matched keyword once
};

class IntentClassifier
{
public:
    IntentClassifier();

    // Each intent scores the sum of its hits (1 per single word found anywhere in the text,
    // 2 per multi-word phrase) divided by its number of keywords.
    IntentClassification classify(const QString &query) const;

    // Intent names with their keywords, in ranking order for equal scores.
    const QList<QPair<QString, QStringList>> &intentKeywords() const { return m_intentKeywords; }

private:
    QList<QPair<QString, QStringList>> m_intentKeywords;
};
