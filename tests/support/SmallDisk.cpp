#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

QString fillerIn(const QString &path)
{
    return QDir(path).filePath(QStringLiteral("filler"));
}

} // namespace

SmallDisk::SmallDisk(const QString &path, qint64 bytes)
    : m_path(path)
{
    m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_path});
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        run(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
}

void SmallDisk::fill()
{
    QFile filler(fillerIn(m_path));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray chunk(64 * 1024, 'f');
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
}

void SmallDisk::free()
{
    QFile::remove(fillerIn(m_path));
}
