/*
 * Points settings and data into a temporary folder that is deleted with this object, so the object
 * must outlive the application using them.
 */
#include "BenchEnvironment.h"

#include "BenchmarkRun.h"

BenchEnvironment::BenchEnvironment()
{
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("DORIZOZO_DATA_DIR", m_home.filePath(QStringLiteral("data")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int BenchEnvironment::runBenchmarks(int argc, char **argv)
{
    return BenchmarkRun::runSelected(argc, argv);
}
