// An embedded backend on a temporary folder and free port, shared by one test suite, with
// helpers to make clients that keep their sessions in files of their own.
#pragma once

#include "support/RunTask.h"

#include "EmbeddedBackend.h"
#include "platform/backend/BackendClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class EmbeddedBackendFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static EmbeddedBackend &backend() { return *s_backend; }
    // A client with a session file of its own, signed out.
    std::unique_ptr<BackendClient> newClient();
    // A client signed in as a new user with a unique e-mail address.
    std::unique_ptr<BackendClient> signedInClient(const QString &password = QStringLiteral("pass-word-123"));
    // A text unique to this test, for ids and e-mail addresses.
    QString unique(const QString &prefix);
    QString sessionPathOf(const BackendClient &client) const { return client.sessionFilePath(); }
    static bool logMentions(const QString &text);
    // The suite's backend listening again on the data folder and port it had, after a stop().
    static bool startBackendAgain(quint16 port);

    QTemporaryDir m_sessions;

private:
    static inline EmbeddedBackend *s_backend = nullptr;
    static inline QTemporaryDir *s_dataDir = nullptr;
    static inline int s_counter = 0;
};
