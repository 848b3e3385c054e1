// Whether the settings file that holds the user defaults was written by the last save, and if
// not why: DefaultsWriter's worker records each outcome, and screens that store the founder's
// work read it to say that it is kept in memory only.
#pragma once

#include <QObject>
#include <QString>

#include <mutex>
#include <optional>

struct DefaultsSaveFailure
{
    enum class Cause { FolderNotWritable, DiskFull, Unknown };

    Cause cause = Cause::Unknown;
    // The folder that holds the settings file.
    QString folder;
    // What was found, for the log.
    QString detail;

    // Looks at the settings file a save could not write to find out why.
    static DefaultsSaveFailure of(const QString &fileName);
};

class DefaultsSaveState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Why the last save of the file failed; none when it was written (or none was made yet).
    std::optional<DefaultsSaveFailure> failure() const;
    // Called on any thread after each save: failure is none when the file was written.
    void record(const std::optional<DefaultsSaveFailure> &failure);

Q_SIGNALS:
    // On this object's thread, after every save that failed and after the first one written again.
    void saveFinished();

private:
    mutable std::mutex m_mutex;
    std::optional<DefaultsSaveFailure> m_failure;
};
