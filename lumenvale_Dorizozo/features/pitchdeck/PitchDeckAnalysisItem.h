// One row of a slide-review progress list, its state, and the window of at most four rows that
// the progress displays show around the slide under review.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct PitchDeckAnalysisItem
{
    QString id;    // "slide_" and the slide number: the key of the state map
    QString title; // "Analyzing <label> slide"
    qint64 slideNumber = 0;
    QString slideType;

    bool operator==(const PitchDeckAnalysisItem &other) const = default;

    // The item of a slide and its label.
    static PitchDeckAnalysisItem forSlide(qint64 slideNumber, const QString &label);
};

enum class AnalysisItemState { pending, analyzing, completed, error };

namespace AnalysisProgressWindow {

inline constexpr int maxVisibleItems = 4;

// One row above the item under review and up to two below it; empty when there are no items
// or the index lies beyond the last one.
QList<PitchDeckAnalysisItem> visibleItems(const QList<PitchDeckAnalysisItem> &items, int currentIndex);

// "analyzing", "completed" and "error" give their states; anything else is pending.
AnalysisItemState stateOfStatus(const QVariant &status);

} // namespace AnalysisProgressWindow
