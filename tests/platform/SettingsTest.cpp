/*
 * Checks the two stores of settings: Defaults, whose changes reach the user's settings file
 * through the shared DefaultsWriter, and AppSettings, which takes each key from the environment,
 * then the config file, then a built-in default. Tests of Defaults wait for the writer before they
 * look at the file. Tests of AppSettings prepare the file and the environment first and then call
 * reload, which is when changes to them are picked up.
 */
#include "platform/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/DefaultsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Creates the folder if needed and replaces the old contents. A failed ASSERT returns from this
// helper only, not from the test.
void writeConfig(const QString &contents)
{
    const QString path = AppSettings::configFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents.toUtf8());
}

class AppSettingsTest : public ::testing::Test
{
protected:
    // AppSettings is shared, so the file and the variables go first and the reload comes last; the
    // other way round the next test would still see the old values.
    void TearDown() override
    {
        QFile::remove(AppSettings::configFilePath());
        for (const QString &key : AppSettings::knownKeys())
            qunsetenv(key.toUtf8().constData());
        AppSettings::shared().reload();
    }
};

} // namespace

TEST(Defaults, ValuesSurviveSyncAndANewSettingsInstance)
{
    Defaults &defaults = Defaults::standard();
    defaults.setFlag(QStringLiteral("HasLaunchedBefore"), true);
    defaults.setText(QStringLiteral("CurrentUserId"), QStringLiteral("8F14E45F-CEEA-467A-9575-0A5F0C7E3B2D"));
    // Too large for 32 bits, so a narrowing anywhere on the way would show.
    defaults.setInteger(QStringLiteral("LastUpdateCheckTimestamp"), 1'765'000'000'123LL);
    // The length is given because of the zero byte inside: 11 bytes of JSON, the zero and 4 of
    // "tail" make 16. Without it the array would end at the zero.
    defaults.setData(QStringLiteral("SavedFilters"), QByteArray("{\"a\":[1,2]}\0tail", 16));
    DefaultsWriter::shared().waitForPendingWrites();

    QSettings fresh(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("lumenvale"), QStringLiteral("Dorizozo"));
    EXPECT_TRUE(fresh.value("HasLaunchedBefore").toBool());
    EXPECT_EQ(fresh.value("CurrentUserId").toString(), QStringLiteral("8F14E45F-CEEA-467A-9575-0A5F0C7E3B2D"));
    EXPECT_EQ(fresh.value("LastUpdateCheckTimestamp").toLongLong(), 1'765'000'000'123LL);
    EXPECT_EQ(fresh.value("SavedFilters").toByteArray(), QByteArray("{\"a\":[1,2]}\0tail", 16));

    defaults.remove(QStringLiteral("CurrentUserId"));
    DefaultsWriter::shared().waitForPendingWrites();
    // This instance was opened before the removal and has to read the file again to notice it.
    fresh.sync();
    EXPECT_FALSE(fresh.contains("CurrentUserId"));
}

TEST(Defaults, MissingOrMistypedValuesFallBack)
{
    Defaults &defaults = Defaults::standard();
    // Text that is not a number counts as no value, so the caller's 24 is returned, just as 7 is
    // for a key never written.
    defaults.setText(QStringLiteral("UpdateCheckIntervalInHours"), QStringLiteral("soon"));
    EXPECT_EQ(defaults.integer(QStringLiteral("UpdateCheckIntervalInHours"), 24), 24);
    EXPECT_EQ(defaults.integer(QStringLiteral("NeverWritten"), 7), 7);
    EXPECT_FALSE(defaults.flag(QStringLiteral("NeverWritten")));
}

TEST_F(AppSettingsTest, EnvironmentOverridesTheConfigFileWhichOverridesDefaults)
{
    // The file sets two keys and the environment only the first of them, so the checks below meet
    // each of the three sources once.
    writeConfig(QStringLiteral("[General]\nDORIZOZO_BACKEND_URL=http://file.example:1\nDORIZOZO_APPCAST_URL=https://feed.example/appcast.xml\n"));
    qputenv("DORIZOZO_BACKEND_URL", "http://127.0.0.1:5555/");
    AppSettings::shared().reload();

    AppSettings &settings = AppSettings::shared();
    // The slash at the end of the variable's value is cut off.
    EXPECT_EQ(settings.backendUrl(), QStringLiteral("http://127.0.0.1:5555"));
    EXPECT_EQ(settings.source(AppSettings::BackendUrl), AppSettings::Source::Environment);
    EXPECT_EQ(settings.value(AppSettings::AppcastUrl), QStringLiteral("https://feed.example/appcast.xml"));
    EXPECT_EQ(settings.source(AppSettings::AppcastUrl), AppSettings::Source::ConfigFile);
    EXPECT_EQ(settings.openAiBaseUrl(), QStringLiteral("https://api.openai.com"));
    EXPECT_EQ(settings.source(AppSettings::OpenAiBaseUrl), AppSettings::Source::Default);
    // A key with neither a value nor a default counts as not set.
    EXPECT_FALSE(settings.isSet(AppSettings::LinkedInSource));
    // The models have defaults and are listed like every other setting.
    const QString printed = settings.printable();
    EXPECT_TRUE(printed.contains(QStringLiteral("OPENAI_MODEL = gpt-5 (default)")));
    EXPECT_TRUE(printed.contains(QStringLiteral("OPENAI_SMALL_MODEL = gpt-5-mini (default)")));
}

TEST_F(AppSettingsTest, SecretsNeverAppearInTheListing)
{
    // One secret comes from the file and one from the environment, so both ways in are covered.
    const QString fileKey = QStringLiteral("sk-file-secret-1234567890");
    const QString envKey = QStringLiteral("anon-env-secret-0987654321");
    writeConfig(QStringLiteral("[General]\nOPENAI_API_KEY=%1\n").arg(fileKey));
    qputenv("DORIZOZO_BACKEND_ANON_KEY", envKey.toUtf8());
    AppSettings::shared().reload();

    const QString printed = AppSettings::shared().printable();
    EXPECT_FALSE(printed.contains(fileKey));
    EXPECT_FALSE(printed.contains(envKey));
    // Even the beginning of the key must not be shown, so a shortened form will not do.
    EXPECT_FALSE(printed.contains(QStringLiteral("sk-file")));
    EXPECT_TRUE(printed.contains(QStringLiteral("OPENAI_API_KEY = ")));
    // Both values contain the word "secret", so an entry that showed that part of either would be
    // caught here.
    for (const AppSettings::Entry &entry : AppSettings::shared().listing())
        EXPECT_FALSE(entry.shownValue.contains(QStringLiteral("secret"))) << entry.key.toStdString();
    // The real value is still there for the code that needs it.
    EXPECT_EQ(AppSettings::shared().value(AppSettings::OpenAiApiKey), fileKey);
}
