// Bytes of a request or an answer kept in a file rather than in memory: a new owner-only file in
// the data folder's temporary area, removed when its last holder lets it go unless it was moved
// into place, or a stored object's file opened for reading (its bytes stay those of the moment it
// was opened, whatever replaces it). Read and written with positions, never a shared offset, so
// whichever thread holds it may use it.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class SpoolFile
{
public:
    // A new empty file in `folder`; null when it cannot be created.
    static std::shared_ptr<SpoolFile> create(const QString &folder);
    // An existing file to read; null when it cannot be opened.
    static std::shared_ptr<SpoolFile> openForReading(const QString &path);
    ~SpoolFile();
    SpoolFile(const SpoolFile &) = delete;
    SpoolFile &operator=(const SpoolFile &) = delete;

    QString path() const { return m_path; }
    qint64 size() const { return m_size; }
    bool append(const char *data, qint64 length);
    bool append(const QByteArray &data) { return append(data.constData(), data.size()); }
    // Up to `length` bytes from `offset` (fewer at the end; empty on failure).
    QByteArray read(qint64 offset, qint64 length) const;
    bool readAll(QByteArray *into) const;
    // Puts the written bytes on the disk.
    bool sync();
    // Renames the file over `path` in one step; the file then stays where it went.
    bool moveTo(const QString &path);
    // Leaves a temporary file where it is when it goes, for a later start to find.
    void keep() { m_temporary = false; }

private:
    SpoolFile(int descriptor, QString path, qint64 size, bool temporary);

    int m_descriptor;
    QString m_path;
    qint64 m_size;
    // Removed when it goes, unless it was moved into place.
    bool m_temporary;
};
