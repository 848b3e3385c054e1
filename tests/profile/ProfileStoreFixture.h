// A founder signed in on the embedded backend of the shared account session, with an
// onboarding_profiles row holding two block-list templates, and helpers to read the rows back.
#pragma once

#include "features/profile/store/ProfileViewModel.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

class ProfileStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static QString userId();
    static QJsonObject profileRow();
    // The founder's outreach_sequences rows by order.
    static QJsonArray stepRows();
    static QList<qint64> storedOrders();
    // Loads with a forced refresh and waits for it.
    static void load(ProfileViewModel &store);
    static bool save(ProfileViewModel &store);

    QList<MessageBlock> m_connectionBlocks;
    QList<MessageBlock> m_coldBlocks;
};
