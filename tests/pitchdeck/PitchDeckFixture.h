// A founder signed in on the embedded backend of the shared account session, with helpers to
// store decks, slide images and profile columns as that founder, and a scoring engine that asks
// the fake AI service.
#pragma once

#include "fakes/FakeAiService.h"
#include "features/pitchdeck/InitialPitchDeckScore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

class PitchDeckFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static QUuid userId();
    static void insertFounderRow(const QJsonObject &columns = {});
    static void updateFounderRow(const QJsonObject &columns);
    // The founder's onboarding_profiles row, empty when there is none.
    static QJsonObject founderRow();
    // The stored review, parsed; empty when none is stored.
    static QJsonObject storedAnalysis();
    static void storeObject(const QString &pathInUserFolder, const QByteArray &bytes, const QString &contentType);
    // A slides folder of one-colour PNGs, one per slide number given.
    static void storeSlides(const QString &folder, const QList<int> &slideNumbers);
    static QByteArray pngOfColor(const QColor &color);

    FakeAiService m_ai;
    std::unique_ptr<InitialPitchDeckScore> m_engine;
};
