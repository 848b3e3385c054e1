// Where the founder's pitch deck stands in the onboarding: none chosen, chosen (a local file),
// being uploaded, stored (its file name) or failed (a message for the founder).
#pragma once

#include <QString>

struct PitchDeckUploadState
{
    enum class Kind { Idle, Selected, Uploading, Success, Failure };

    Kind kind = Kind::Idle;
    // The local path when selected, the file name on success, the message on failure.
    QString value;

    static PitchDeckUploadState idle() { return {}; }
    static PitchDeckUploadState selected(const QString &path) { return {Kind::Selected, path}; }
    static PitchDeckUploadState uploading() { return {Kind::Uploading, {}}; }
    static PitchDeckUploadState success(const QString &fileName) { return {Kind::Success, fileName}; }
    static PitchDeckUploadState failure(const QString &message) { return {Kind::Failure, message}; }

    bool is(Kind other) const { return kind == other; }
    // The case name, with the payload in parentheses, for the console.
    QString describe() const;
};
