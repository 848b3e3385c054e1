#include "ReadOnlyFolder.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

#include <utility>

namespace {

bool runAsRoot() { return ::geteuid() == 0; }

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(QString path)
    : m_path(std::move(path))
{
    if (runAsRoot())
        m_made = run(QStringLiteral("mount"), {QStringLiteral("--bind"), m_path, m_path})
                 && run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), m_path, m_path});
    else
        m_made = QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

void ReadOnlyFolder::writable()
{
    if (!std::exchange(m_made, false))
        return;
    if (runAsRoot())
        run(QStringLiteral("umount"), {m_path});
    else
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
