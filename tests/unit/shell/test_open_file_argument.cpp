/*
 * Checks the path from the command line to the QML root object. The first half feeds argument
 * lists and a working directory to fileToOpen and expects an absolute local path or nothing. The
 * second half builds small QML roots and checks that openFileInRoot calls their openSingleImage
 * function with the path, and returns false when there is no such function or no root.
 */
#include "gui_app.h"
#include "open_file_argument.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

namespace {

using velumo::host::fileToOpen;
using velumo::host::openFileInRoot;

TEST(OpenFileArgument, TheFileToOpenComesFromTheFirstNonOptionArgument) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<QString> expected;
    };
    // Stands in for the current directory, so the results do not depend on where the tests run.
    // Relative names are joined to it and cleaned: formlar/../b.png becomes b.png directly below
    // it.
    const QString work = QStringLiteral("/home/ogretmen/sinav");
    // The program name in first place never counts as a file. A leading dash marks an option only
    // until a bare "--", after which it is part of a name. A file URL is decoded to a local path,
    // but one that names a host gives nothing.
    const Case cases[] = {
        {"no argument", {"velumo"}, std::nullopt},
        {"only options", {"velumo", "--verbose", "-x"}, std::nullopt},
        {"an absolute path", {"velumo", "/srv/formlar/a.jpg"}, QStringLiteral("/srv/formlar/a.jpg")},
        {"a relative path", {"velumo", "formlar/../b.png"}, QStringLiteral("/home/ogretmen/sinav/b.png")},
        {"after an option", {"velumo", "--verbose", "c.pdf"}, QStringLiteral("/home/ogretmen/sinav/c.pdf")},
        {"the first of two", {"velumo", "d.jpg", "e.jpg"}, QStringLiteral("/home/ogretmen/sinav/d.jpg")},
        {"after -- a dash is a name",
         {"velumo", "--", "-f.jpg"},
         QStringLiteral("/home/ogretmen/sinav/-f.jpg")},
        {"a file URL with an escaped space and Turkish letters",
         {"velumo", "file:///srv/s%C4%B1nav%20formlar%C4%B1/%C3%B6%C4%9Frenci.jpg"},
         QStringLiteral("/srv/sınav formları/öğrenci.jpg")},
        {"a remote URL is no file", {"velumo", "file://sunucu/paylasim/a.jpg"}, std::nullopt},
        {"an empty argument is skipped",
         {"velumo", "", "g.jpg"},
         QStringLiteral("/home/ogretmen/sinav/g.jpg")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileToOpen(c.arguments, work), c.expected) << c.name;
    }
}

// Builds a root object from QML text; the caller owns it. If the text does not compile, the QML
// error is recorded as a test failure and the result is null, so callers must check it before use.
std::unique_ptr<QObject> rootFrom(QQmlEngine& engine, const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> root(component.create());
    EXPECT_TRUE(root) << component.errorString().toStdString();
    return root;
}

TEST(OpenFileArgument, TheRootIsAskedOnlyWhenItCanOpenASingleImage) {
    guiApp();
    // Declared outside the loop so that it outlives every root created from it.
    QQmlEngine engine;
    struct Case {
        const char* name;
        QByteArray qml;
        bool opened;
    };
    // An untyped QML parameter is a QVariant to C++, while one declared as string is a QString.
    // The two functions have different signatures, and the call must reach both.
    const Case cases[] = {
        {"untyped parameter",
         "import QtQml\nQtObject { property string opened; function openSingleImage(path) { opened = path } "
         "}",
         true},
        {"string parameter",
         "import QtQml\nQtObject { property string opened; function openSingleImage(path: string) { opened = "
         "path } }",
         true},
        {"no such function", "import QtQml\nQtObject { property string opened }", false},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QObject> root = rootFrom(engine, c.qml);
        ASSERT_TRUE(root) << c.name;
        EXPECT_EQ(openFileInRoot(root.get(), QStringLiteral("/srv/a.jpg")), c.opened) << c.name;
        // The return value alone does not show that the path arrived, so the root stores what it
        // was given. Without the function the property must stay empty.
        EXPECT_EQ(root->property("opened").toString(), c.opened ? QStringLiteral("/srv/a.jpg") : QString())
            << c.name;
    }
    EXPECT_FALSE(openFileInRoot(nullptr, QStringLiteral("/srv/a.jpg")));
}

} // namespace
