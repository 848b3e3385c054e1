// A quick look for a usable Python: runs "python3.11 --version", then "python3 --version", and
// reports the first interpreter that answers. Small on purpose, so a fuller checker can replace it.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class PythonInstallationCheck
{
public:
    struct Found
    {
        QString program; // the command that answered, e.g. "python3.11"
        QString version; // its answer, e.g. "Python 3.11.2"
    };

    static QStringList candidates() { return {QStringLiteral("python3.11"), QStringLiteral("python3")}; }
    static QCoro::Task<std::optional<Found>> run(QStringList programs = candidates());
};
