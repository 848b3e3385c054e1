/*
 * Wraps an open file descriptor, either of a new temporary file to fill or of an existing file to
 * read. The object owns the descriptor and, unless moveTo() has given the file a lasting name,
 * deletes a temporary file when it goes. Reads and writes name their offsets, so they share no
 * file position.
 */
#include "SpoolFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SpoolFile::SpoolFile(int descriptor, QString path, qint64 size, bool temporary)
    : m_descriptor(descriptor), m_path(std::move(path)), m_size(size), m_temporary(temporary)
{
}

std::shared_ptr<SpoolFile> SpoolFile::create(const QString &folder)
{
    // mkostemp writes the name it chose over the X's in this buffer, so the path is decoded from
    // it afterwards.
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("spool-XXXXXX")));
    // mkstemp makes the file 0600 whatever the umask.
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::shared_ptr<SpoolFile>(new SpoolFile(descriptor, QFile::decodeName(name), 0, true));
}

std::shared_ptr<SpoolFile> SpoolFile::openForReading(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    // Testing the open descriptor, not the path, means the file tested is the one read. A
    // directory opens for reading too and is refused here.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    // The answer will read it from start to end: the system may fetch it ahead.
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::shared_ptr<SpoolFile>(new SpoolFile(descriptor, path, status.st_size, false));
}

SpoolFile::~SpoolFile()
{
    ::close(m_descriptor);
    if (m_temporary)
        ::unlink(QFile::encodeName(m_path).constData());
}

bool SpoolFile::append(const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::pwrite(m_descriptor, data, size_t(length), m_size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= written;
        // Counting each part keeps m_size at the end of what was written, also when a later part
        // fails.
        m_size += written;
    }
    return true;
}

QByteArray SpoolFile::read(qint64 offset, qint64 length) const
{
    // Of 100 bytes, offset 90 and length 20 give 10; an offset past the end gives an empty result,
    // as a read error does.
    QByteArray bytes(qsizetype(qBound<qint64>(0, qMin(length, m_size - offset), m_size)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::pread(m_descriptor, bytes.data() + filled, size_t(bytes.size() - filled), offset + filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        filled += got;
    }
    return bytes;
}

bool SpoolFile::readAll(QByteArray *into) const
{
    *into = read(0, m_size);
    return into->size() == m_size;
}

bool SpoolFile::sync() { return ::fdatasync(m_descriptor) == 0; }

bool SpoolFile::moveTo(const QString &path)
{
    // rename replaces a file already at the path and fails across file systems. The descriptor
    // stays usable under the new name.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    m_path = path;
    m_temporary = false;
    return true;
}
