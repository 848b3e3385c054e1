/*
 * Checks how a Python 3.11 interpreter is picked from an ordered list of candidate paths, and how
 * a version text is judged. The candidates are small shell scripts in a temporary directory that
 * print a canned version line, so no real Python has to be installed. The blocking and the
 * asynchronous lookup are held to the same answer.
 */
#include "services/automation/PythonChecker.h"

#include "support/RunTask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString fakeInterpreter(const QTemporaryDir &dir, const QString &name, const QByteArray &versionLine, bool executable = true)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The script prints this line whatever arguments it gets. versionLine sits inside single
        // quotes, so it must not contain one.
        file.write("#!/bin/sh\necho '" + versionLine + "'\n");
        file.close();
    }
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

TEST(PythonChecker, TakesTheFirstCandidateThatReportsPython311)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/absent/python3.11");
    const QString notExecutable = fakeInterpreter(dir, QStringLiteral("plain"), "Python 3.11.2", false);
    const QString older = fakeInterpreter(dir, QStringLiteral("older"), "Python 3.10.12");
    const QString wanted = fakeInterpreter(dir, QStringLiteral("wanted"), "Python 3.11.7");
    const QString later = fakeInterpreter(dir, QStringLiteral("later"), "Python 3.11.9");

    // Each entry before wanted fails for its own reason: no such file, no execute permission,
    // minor version 10. later would qualify too, so the result also shows that list order decides.
    const PythonChecker checker({missing, notExecutable, older, wanted, later});
    EXPECT_EQ(checker.findPythonPath(), wanted);
    EXPECT_TRUE(checker.isPythonInstalled());
    EXPECT_EQ(runTask(checker.findPythonPathAsync()).value(), wanted);

    const PythonChecker none({missing, older});
    EXPECT_FALSE(none.isPythonInstalled());
    EXPECT_EQ(runTask(none.findPythonPathAsync()).value(), std::nullopt);
}

TEST(PythonChecker, VersionTexts)
{
    EXPECT_TRUE(PythonChecker::isPython311VersionText(QStringLiteral("Python 3.11.4\n")));
    // A bare prefix test on "3.11" would let this one through.
    EXPECT_FALSE(PythonChecker::isPython311VersionText(QStringLiteral("Python 3.110.1")));
    EXPECT_FALSE(PythonChecker::isPython311VersionText(QStringLiteral("Python 3.12.0")));
    EXPECT_TRUE(PythonChecker::defaultCandidates().contains(QStringLiteral("/usr/bin/python3.11")));
}
