// What one review of a pitch deck ends with: the slide dictionary that was stored, or why the
// run failed, was refused or was stopped.
#pragma once

#include "services/failure/Failure.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct PitchDeckRunFailure
{
    enum class Kind {
        Failed,         // the deck, its pages or the store failed; description says why
        AlreadyRunning, // a run for the same founder had not ended
        Stopped,        // the founder stopped the run before its next slide
    };

    Kind kind = Kind::Failed;
    QString domain;
    int code = 0;
    QString description;
    // Why a failed run failed, for the founder to read through FailureWords; without it the
    // description says it in the founder's words already.
    std::optional<Failure> cause;
};

class PitchDeckRunResult
{
public:
    PitchDeckRunResult(QJsonObject slides) : m_slides(std::move(slides)) {}
    PitchDeckRunResult(PitchDeckRunFailure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return m_slides.has_value(); }
    // Only when ok(): one member per slide, as stored in pitch_deck_analysis.
    const QJsonObject &slides() const { return *m_slides; }
    // Only when !ok().
    const PitchDeckRunFailure &failure() const { return m_failure; }

private:
    std::optional<QJsonObject> m_slides;
    PitchDeckRunFailure m_failure;
};
