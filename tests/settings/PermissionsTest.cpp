// The permissions sheet offers "Grant Permission" only where this application can grant it.
#include "features/settings/PermissionsView.h"
#include "platform/Permissions.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests draw offscreen, a session without X11: capture and hot keys are missing, and only
// the desktop session could bring them.
TEST(PermissionsTest, ScreenCaptureOutsideAnX11SessionCannotBeGrantedFromTheSheet)
{
    ASSERT_FALSE(Permissions::screenCaptureAvailable());
    PermissionsView sheet;
    sheet.show();
    // The shared manager publishes its first answers on the next turn of the event loop.
    QCoreApplication::processEvents();
    const QList<PermissionRowView *> rows = sheet.findChildren<PermissionRowView *>();
    ASSERT_EQ(rows.size(), 2);
    PermissionRowView *capture = rows.first();
    const QList<QLabel *> texts = capture->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QLabel *text) { return text->text().startsWith(QStringLiteral("Not available")); }));
    auto *grant = capture->findChild<QPushButton *>(QStringLiteral("grantPermissionButton"));
    ASSERT_NE(grant, nullptr);
    EXPECT_FALSE(grant->isEnabled());
    QTest::mouseClick(grant, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(sheet.findChildren<QDialog *>().isEmpty());
}

} // namespace
