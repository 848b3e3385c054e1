// Finds a Python 3.11 interpreter where Linux keeps one (the PATH, /usr/bin, /usr/local/bin,
// pyenv's shims) and confirms each candidate by asking it for its version.
#pragma once

#include "platform/SystemLog.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class PythonChecker
{
public:
    static PythonChecker &shared();

    // Candidates are tried in order; the first that reports Python 3.11 wins.
    explicit PythonChecker(QStringList candidates = defaultCandidates());

    static QStringList defaultCandidates();
    static bool isPython311VersionText(const QString &versionOutput);

    // Blocks for at most a few seconds per candidate; screens call it before research.
    std::optional<QString> findPythonPath() const;
    bool isPythonInstalled() const;

    // The same search without blocking the event loop.
    QCoro::Task<std::optional<QString>> findPythonPathAsync() const;

    const QStringList &candidates() const { return m_candidates; }

private:
    Logger m_logger;
    QStringList m_candidates;
};
