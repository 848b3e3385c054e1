#include "PitchDeckFixture.h"

#include "features/pitchdeck/PitchDeckStorage.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/TestProfileTables.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

void PitchDeckFixture::SetUp()
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    m_engine = std::make_unique<InitialPitchDeckScore>(m_ai.serviceFactory());
}

void PitchDeckFixture::TearDown()
{
    m_engine.reset();
    SessionHelpers::signOut();
}

QUuid PitchDeckFixture::userId()
{
    return *UuidText::parse(AuthService::shared().currentUser()->id);
}

void PitchDeckFixture::insertFounderRow(const QJsonObject &columns)
{
    QJsonObject row = columns;
    row.insert(QStringLiteral("user_id"), UuidText::lower(userId()));
    const auto inserted = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).insert(row).execute());
    ASSERT_TRUE(inserted && *inserted);
}

void PitchDeckFixture::updateFounderRow(const QJsonObject &columns)
{
    const auto updated = runTask(
        TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).update(columns).eq(QStringLiteral("user_id"), UuidText::lower(userId())).execute());
    ASSERT_TRUE(updated && *updated);
}

QJsonObject PitchDeckFixture::founderRow()
{
    const auto response =
        runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), UuidText::lower(userId())).execute());
    return response && *response && !(*response)->rows().isEmpty() ? (*response)->rows().first().toObject() : QJsonObject();
}

QJsonObject PitchDeckFixture::storedAnalysis()
{
    return QJsonDocument::fromJson(founderRow().value(QStringLiteral("pitch_deck_analysis")).toString().toUtf8()).object();
}

void PitchDeckFixture::storeObject(const QString &pathInUserFolder, const QByteArray &bytes, const QString &contentType)
{
    UploadOptions options;
    options.contentType = contentType;
    options.upsert = true;
    const QString path = PitchDeckStorage::userFolder(userId()) + QLatin1Char('/') + pathInUserFolder;
    const auto uploaded = runTask(AuthService::shared().supabase()->storage().upload(PitchDeckStorage::bucket, path, bytes, options));
    ASSERT_TRUE(uploaded && *uploaded) << path.toStdString();
}

QByteArray PitchDeckFixture::pngOfColor(const QColor &color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void PitchDeckFixture::storeSlides(const QString &folder, const QList<int> &slideNumbers)
{
    for (int number : slideNumbers)
        storeObject(folder + QLatin1Char('/') + PitchDeckStorage::slideFileName(number), pngOfColor(QColor::fromHsv(number * 30 % 360, 200, 200)),
                    QStringLiteral("image/png"));
}
