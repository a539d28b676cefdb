/*
 * Checks how an app's id becomes the name shown for it, and how a feedback mail is addressed,
 * filled in and explained where it can't be opened. The name tests write desktop entries to disk
 * and have an index read them with refresh(); until then a lookup answers from what was read
 * before. AppNames::lookup() is given an index, while AppNames::name() uses the program's shared
 * one and remembers names. The feedback tests take the built links apart again, so they check what
 * a mail app would receive.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "app/live/AppNames.h"
#include "app/live/Feedback.h"
#include "app/live/UserDefaults.h"
#include "probe/linux/InstalledApps.h"
#include "tests/app/live/SampleApps.h"

using namespace lumetry;

namespace {

// The program's index of apps reads sample apps of its own.
[[maybe_unused]] const auto* const sampleApps = ::testing::AddGlobalTestEnvironment(new lumetry::test::SampleApps);

// Makes the folders above the file first, as opening it for writing doesn't create them. The file
// is flushed and closed as `file` goes out of scope, so an index refreshed afterwards reads the
// whole text. A failed ASSERT leaves only this helper, not the test that called it.
void writeEntry(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

// Names come from the entries the Monitor reads: the first folder holding an
// id decides, in the user's language; the name is the entry's own.
TEST(AppNames, NamesComeFromTheFirstFolderHoldingTheEntry)
{
    QTemporaryDir root;
    const QString user = root.filePath("user");
    const QString system = root.filePath("system");
    // This folder comes first in `dirs`, so its entry hides the system one of the same id. The
    // Name in the action group comes later in the file and must not replace the entry's own.
    writeEntry(user + "/applications/org.example.Editor.desktop",
               "[Desktop Entry]\nType=Application\nName=Editor.app\nName[de]=Bearbeiter\n"
               "[Desktop Action new]\nName=New window\n");
    writeEntry(system + "/applications/org.example.Editor.desktop",
               "[Desktop Entry]\nType=Application\nName=Old editor\n");
    // An entry in a subfolder has the folder in its id, joined by a hyphen:
    // kde/org.example-Viewer.desktop is kde-org.example-Viewer.
    writeEntry(system + "/applications/kde/org.example-Viewer.desktop",
               "[Desktop Entry]\nType=Application\nName=Viewer\n");
    writeEntry(system + "/applications/org.example.Hidden.desktop",
               "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n");
    // The file holds a backslash and an s, the desktop entry format's escape for a space.
    writeEntry(system + "/applications/org.example.Spaced.desktop",
               "[Desktop Entry]\nType=Application\nName=My\\sTool\n");
    // Lies beside the data folders, not in them: no id may reach it.
    writeEntry(root.filePath("outside.desktop"), "[Desktop Entry]\nType=Application\nName=Outside\n");
    const std::vector<std::string> dirs{user.toStdString(), system.toStdString()};
    InstalledApps english({.dataDirs = dirs, .locale = "C.UTF-8"});
    InstalledApps german({.dataDirs = dirs, .locale = "de_DE.UTF-8"});
    english.refresh();
    german.refresh();

    EXPECT_EQ(AppNames::lookup("org.example.Editor", english), QString("Editor.app"));
    EXPECT_EQ(AppNames::lookup("org.example.Editor", german), QString("Bearbeiter"));
    EXPECT_EQ(AppNames::lookup("kde-org.example-Viewer", english), QString("Viewer"));
    EXPECT_EQ(AppNames::lookup("org.example.Spaced", english), QString("My Tool"));
    // Hyphens may stand for folders, so an id could spell a path. Read that way,
    // kde-..-..-..-outside climbs from system/applications/kde up to the root and would find
    // outside.desktop, and kde-.-org.example-Viewer would be a second id for the viewer.
    for (const char* none : {"org.example.Hidden", "org.example.Missing", "../user/applications/org.example.Editor",
                             "kde-..-..-..-outside", "kde-.-org.example-Viewer", "../outside"})
        EXPECT_EQ(AppNames::lookup(none, english), std::nullopt) << none;
}

// A name found is kept for the run; an id no app has is looked for again once
// the entries have been read again, as the reading thread does when their
// folder changes. A lookup itself reads nothing.
TEST(AppNames, ANameIsKeptAndAnAbsenceLookedForAgainOnceTheEntriesAreReadAgain)
{
    const QString applications = QString::fromStdString(lumetry::test::SampleApps::applications());
    // The sample apps go again however the test ends.
    struct Installed {
        QString folder;
        // Runs on a failed ASSERT too. The refresh after the removals makes the shared index
        // forget these apps, so later tests don't meet them; removing a file that isn't there does
        // no harm.
        ~Installed()
        {
            for (const char* id : {"org.example.Cached", "org.example.Later", "org.example.New"})
                QFile::remove(folder + "/" + id + ".desktop");
            InstalledApps::current()->refresh();
        }
    } installed{applications};
    writeEntry(applications + "/org.example.Cached.desktop", "[Desktop Entry]\nType=Application\nName=Cached\n");
    InstalledApps& apps = *InstalledApps::current();

    // Can be checked only while the shared index has not been read: the file is already on disk,
    // yet the lookup must not go and fetch it. If an earlier test has refreshed the index, this
    // step is skipped.
    if (apps.generation() == 0) {
        EXPECT_EQ(AppNames::name("org.example.Cached"), std::nullopt);
    }
    apps.refresh();
    EXPECT_EQ(AppNames::name("org.example.Cached"), QString("Cached"));
    // Asked before its entry exists, so that there is an absence to be looked for again below.
    EXPECT_EQ(AppNames::name("org.example.Later"), std::nullopt);
    QFile::remove(applications + "/org.example.Cached.desktop");
    writeEntry(applications + "/org.example.Later.desktop", "[Desktop Entry]\nType=Application\nName=Later\n");
    writeEntry(applications + "/org.example.New.desktop", "[Desktop Entry]\nType=Application\nName=New\n");
    // The entry is on disk by now, but the index has not been read again, so the answer stays the
    // same.
    EXPECT_EQ(AppNames::name("org.example.Later"), std::nullopt);
    EXPECT_TRUE(apps.refresh());
    // The entry was removed before this refresh, so the name can only come from what AppNames
    // kept.
    EXPECT_EQ(AppNames::name("org.example.Cached"), QString("Cached"));
    EXPECT_EQ(AppNames::name("org.example.Later"), QString("Later"));
    EXPECT_EQ(AppNames::name("org.example.New"), QString("New"));
}

TEST(Feedback, TheMailCarriesBothVersionsEncodedForAURL)
{
    const QUrl url = Feedback::mailURL(Feedback::defaultAddress, "1.4", 14, 5, 0);
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), QString(Feedback::defaultAddress));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Lumetry 1.4 feedback");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), "\n\n\nLumetry 1.4, Linux 14.5.0\n");
    // Spaces must be %20: in a mailto link a plus sign is a plain character, and a mail app would
    // show "Lumetry+1.4+feedback".
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.contains("subject=Lumetry%201.4%20feedback")) << encoded.constData();
    EXPECT_FALSE(encoded.contains('+'));

    // "&" and "=" inside a value can't start another query item.
    const QUrlQuery odd(Feedback::mailURL(Feedback::defaultAddress, "1&x=2", 6, 1, 0));
    EXPECT_EQ(odd.queryItemValue("subject", QUrl::FullyDecoded), "Lumetry 1&x=2 feedback");
    EXPECT_FALSE(odd.hasQueryItem("x"));
}

// Where nothing opens mail links the tray panel's "Send feedback…" says so on
// screen, with the address and a button that copies it.
TEST(Feedback, WithoutAMailAppTheDraftIsExplainedOnScreen)
{
    // No mail handler and no launcher (xdg-email, xdg-open) to find.
    const QByteArray path = qgetenv("PATH");
    // The variable belongs to the whole process, so it is put back before the first ASSERT, which
    // could otherwise end the test with it still changed.
    qputenv("PATH", "/nonexistent");
    const bool composed = Feedback::compose();
    Feedback::composeOrExplain();
    qputenv("PATH", path);
    ASSERT_FALSE(composed);
    ConfirmSheet* shown = nullptr;
    // composeOrExplain() hands back no sheet, so it is looked for among the top-level windows;
    // hidden ones don't count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<ConfirmSheet*>(w); sheet && sheet->isVisible()) shown = sheet;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->titleLabel()->text(), "No mail app opened");
    EXPECT_EQ(shown->sentenceLabels()[0]->text(),
              "This desktop has no app set up for email links, so Lumetry couldn't start a draft. Write to " +
                  Feedback::address(UserDefaults::standard()) + " from the mail you use.");
    // Emptied first, so that the address found afterwards can only have come from the click.
    QGuiApplication::clipboard()->clear();
    shown->actionButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Feedback::address(UserDefaults::standard()));
}

TEST(Feedback, TheAddressIsASettingWithABuiltInDefault)
{
    // A settings file in a temporary folder, so the user's own settings are neither read nor
    // changed.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.json"));
    // An invalid QVariant stands for a setting that isn't there. Blank text and a value that isn't
    // text fall back to the default too, though `true` could be turned into the string "true".
    const std::pair<QVariant, QString> cases[] = {
        {QVariant(), Feedback::defaultAddress},
        {QString("help@example.org"), "help@example.org"},
        {QString("  "), Feedback::defaultAddress},
        {true, Feedback::defaultAddress},
    };
    for (const auto& [stored, expected] : cases) {
        if (stored.isValid())
            defaults.setValue(Feedback::addressKey, stored);
        else
            defaults.remove(Feedback::addressKey);
        EXPECT_EQ(Feedback::address(defaults), expected) << stored.toString().toStdString();
    }

    // A stored address can't add query items of its own.
    const QUrl url = Feedback::mailURL("me@example.org?bcc=x@example.org", "1.4", 14, 5, 0);
    // The question mark stays part of the path, so what follows it is not read as the start of a
    // query.
    EXPECT_EQ(url.path(), "me@example.org?bcc=x@example.org");
    EXPECT_FALSE(QUrlQuery(url).hasQueryItem("bcc"));
}
