/*
 * Checks the desktop dialogs without showing one: the folder they start in, and that all three
 * pickers raise an error when no widget application is running.
 */
#include "omr_data/sources/native_dialogs/desktop_native_dialogs.h"
#include "tests/support/await_task.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DesktopDialogs, StartInTheSampleFolderElseDocuments) {
    QTemporaryDir samples;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(DesktopNativeDialogs::startFolder(samples.path()), samples.path());
    EXPECT_EQ(DesktopNativeDialogs::startFolder(std::nullopt), documents);
    // A folder that does not exist must fall back just as a missing one does.
    EXPECT_EQ(DesktopNativeDialogs::startFolder(QStringLiteral("/no/such/folder")), documents);
}

TEST(DesktopDialogs, WithoutAWidgetApplicationTheDialogSaysItCannotOpen) {
    test_support::ensureCoreApplication();
    DesktopNativeDialogs dialogs([] { return std::nullopt; });
    // An exception is required because an empty answer would look like the user cancelling.
    EXPECT_THROW(test_support::awaitTask(dialogs.pickImageFile()), NativeDialogError);
    EXPECT_THROW(test_support::awaitTask(dialogs.pickFolder()), NativeDialogError);
    EXPECT_THROW(test_support::awaitTask(dialogs.chooseSavePath(QStringLiteral("csv"), QStringLiteral("x"))),
                 NativeDialogError);
}
