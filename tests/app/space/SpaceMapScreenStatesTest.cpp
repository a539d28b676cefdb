#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/kit/GlyphButton.h"
#include "app/kit/IdentifierText.h"
#include "app/space/DetailsPanel.h"
#include "app/space/FolderList.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceMapScreen.h"
#include "probe/linux/InstalledApps.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/live/SampleApps.h"
#include "tests/app/live/WaitFor.h"
#include "tests/app/space/ShownTexts.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using ScanState = SpaceMapModel::State::Kind;

// The program's index of apps reads sample apps of its own.
[[maybe_unused]] const auto* const sampleApps = ::testing::AddGlobalTestEnvironment(new test::SampleApps);

// What the screen shows of a scan: which page fills the main area, what the
// header offers right of the title, and whether the details panel is there.
struct Showing {
    const char* page;  // "prompt", "progress", "failure" or "tree"
    bool progress;     // spinner text and "Cancel"
    bool scanAgain;    // root label and "Scan again"
    bool details;
    bool operator==(const Showing&) const = default;
};

void PrintTo(const Showing& s, std::ostream* os)
{
    *os << s.page << (s.progress ? ", progress" : "") << (s.scanAgain ? ", scan again" : "")
        << (s.details ? ", details" : "");
}

// `settle`: deliver what is waiting first. A scan of the test's small tree
// ends at once on its thread, and its result waits among those events, so
// what a running scan shows is read without them.
Showing showing(SpaceMapScreen& screen, bool settle = true)
{
    if (settle) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const QStringList texts = test::shownTexts(&screen);
    const auto count = [&](const QString& prefix) {
        return std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(prefix); });
    };
    const bool prompt = texts.contains("See what fills your disk") && texts.contains("Scan my disk");
    const bool failure = texts.contains("The scan stopped");
    const bool tree = texts.contains("Click a folder to open it. Arrow keys move, Return opens, Delete deletes.");
    const bool cancel = texts.contains("Cancel");
    const bool scanAgain = texts.contains("Scan again");
    // "Scanning…" stands in the header while a scan runs, and once more as the page of a first scan.
    const long scanning = count("Scanning");
    const bool progressPage = scanning == 2;
    const int pages = int(prompt) + int(failure) + int(tree) + int(progressPage);
    EXPECT_EQ(pages, 1) << texts.join(" | ").toStdString();
    const bool rootLabel = count("~/ \u00b7 scanned ") == 1;
    EXPECT_EQ(rootLabel, scanAgain) << texts.join(" | ").toStdString();
    EXPECT_EQ(scanning > 0, cancel) << texts.join(" | ").toStdString();
    return {prompt    ? "prompt"
            : failure ? "failure"
            : tree    ? "tree"
                      : "progress",
            cancel, scanAgain, screen.details()->isVisibleTo(&screen)};
}

QAbstractButton* screenButton(QWidget& screen, const QString& text)
{
    for (QAbstractButton* b : screen.findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisibleTo(&screen)) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// A home folder of the test's own, scanned by a live model.
class ScreenHome {
public:
    ScreenHome()
    {
        t.file("home/Documents/report.bin", 3'000'000);
        t.file("home/Downloads/big.iso", 5'000'000);
        home = t.path("home");
    }
    std::unique_ptr<SpaceMapModel> model()
    {
        SpaceMapModel::Services services;
        services.access = [](const std::string&) { return FullDiskAccess::State::unknown; };
        services.extras = {t.path("bin/lumetry")};
        return std::make_unique<SpaceMapModel>(home, ScanCache{.path = t.path("space-map.json")}, false, services);
    }
    static bool settled(const SpaceMapModel& m) { return m.state().kind != ScanState::scanning && !m.remeasuring(); }

    testing::TempTree t;
    std::string home;
};

void layOutStates(SpaceMapScreen& screen)
{
    screen.setRenderOnly(true);  // showing it loads and scans nothing by itself
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1180, 726);
    screen.show();
    QCoreApplication::processEvents();
}

// Each state of the scan shows its own page and header: the prompt before
// anything, the progress of a first scan with "Cancel", the tree with
// "Scan again", the old tree kept while it is scanned again, and the failure
// with or without a tree. The details panel stands beside any tree.
TEST(SpaceMapScreen, EachScanStateShowsItsPageAndHeader)
{
    ScreenHome h;
    auto model = h.model();
    SpaceMapScreen screen(*model, false);
    layOutStates(screen);
    EXPECT_EQ(showing(screen), (Showing{"prompt", false, false, false}));

    screenButton(screen, "Scan my disk")->click();
    ASSERT_EQ(model->state().kind, ScanState::scanning);
    EXPECT_EQ(showing(screen, false), (Showing{"progress", true, false, false}));

    ASSERT_TRUE(waitFor([&] { return ScreenHome::settled(*model); }));
    ASSERT_EQ(model->state().kind, ScanState::ready) << model->state().failure;
    EXPECT_EQ(showing(screen), (Showing{"tree", false, true, true}));

    screenButton(screen, "Scan again")->click();
    ASSERT_EQ(model->state().kind, ScanState::scanning);
    EXPECT_EQ(showing(screen, false), (Showing{"tree", true, false, true}));
    EXPECT_EQ(screen.list()->rows().size(), 2u) << "the tree scanned before";

    // "Cancel" stops the scan; the tree stays.
    screenButton(screen, "Cancel")->click();
    ASSERT_TRUE(waitFor([&] { return ScreenHome::settled(*model); }));
    EXPECT_EQ(model->state().kind, ScanState::ready);
    EXPECT_EQ(showing(screen), (Showing{"tree", false, true, true}));

    // The home folder is gone: the failure, with the tree still offered.
    model->waitForSaves();
    std::filesystem::rename(h.home, h.t.path("away"));
    screenButton(screen, "Scan again")->click();
    ASSERT_TRUE(waitFor([&] { return ScreenHome::settled(*model); }));
    ASSERT_EQ(model->state().kind, ScanState::failed);
    EXPECT_EQ(showing(screen), (Showing{"failure", false, true, true}));
    EXPECT_TRUE(test::shownTexts(&screen).contains(QString::fromStdString(model->state().failure)));

    // A first scan that fails has no tree to offer.
    auto failing = h.model();
    SpaceMapScreen first(*failing, false);
    layOutStates(first);
    screenButton(first, "Scan my disk")->click();
    ASSERT_TRUE(waitFor([&] { return ScreenHome::settled(*failing); }));
    ASSERT_EQ(failing->state().kind, ScanState::failed);
    EXPECT_EQ(showing(first), (Showing{"failure", false, false, false}));
}

// The up button goes up one folder and is off at the tree's root.
TEST(SpaceMapScreen, TheUpButtonIsOffAtTheRoot)
{
    ScreenHome h;
    auto model = h.model();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return ScreenHome::settled(*model); }));
    ASSERT_TRUE(model->root());
    SpaceMapScreen screen(*model, false);
    layOutStates(screen);
    GlyphButton* up = nullptr;
    for (GlyphButton* b : screen.findChildren<GlyphButton*>())
        if (b->name() == "chevron.left") up = b;
    ASSERT_TRUE(up);
    EXPECT_FALSE(up->isEnabled());
    model->open(h.home + "/Documents");
    ASSERT_EQ(model->breadcrumb().size(), 2u);
    EXPECT_TRUE(up->isEnabled());
    up->click();
    EXPECT_EQ(model->focusPath(), h.home);
    EXPECT_FALSE(up->isEnabled());
}

// A folder named after an app's id reads as the app in the breadcrumb, as
// its row in the list above does.
TEST(SpaceMapScreen, TheBreadcrumbNamesAnAppFolderAsItsRowDoes)
{
    // The app is installed in the scratch data home the program's index of apps reads.
    const test::SampleApp installed("org.example.CrumbNotes",
                                    "[Desktop Entry]\nType=Application\nName=Crumb Notes\nExec=crumb-notes\n");
    // Names come from the entries as the reading thread last read them.
    InstalledApps::current()->refresh();
    const std::string home = "/home/me";
    const std::string apps = home + "/.var/app";
    const std::string app = apps + "/org.example.CrumbNotes";
    SizeNode cache{.name = "cache",
                   .path = app + "/cache",
                   .bytes = 40'000'000,
                   .isDirectory = true,
                   .restBytes = 40'000'000,
                   .restCount = 5};
    SizeNode appFolder{.name = "org.example.CrumbNotes",
                       .path = app,
                       .bytes = 40'000'000,
                       .isDirectory = true,
                       .children = SizeNodeList({std::move(cache)})};
    SizeNode appsFolder{.name = "app",
                        .path = apps,
                        .bytes = 40'000'000,
                        .isDirectory = true,
                        .children = SizeNodeList({std::move(appFolder)})};
    SizeNode var{.name = ".var",
                 .path = home + "/.var",
                 .bytes = 40'000'000,
                 .isDirectory = true,
                 .children = SizeNodeList({std::move(appsFolder)})};
    SizeNode root{.name = "me",
                  .path = home,
                  .bytes = 40'000'000,
                  .isDirectory = true,
                  .children = SizeNodeList({std::move(var)})};
    SpaceMapModel model(std::move(root), Date{2e9}, home, std::nullopt);
    SpaceMapScreen screen(model, false);
    layOutStates(screen);
    const auto crumbText = [&](std::size_t i) {
        QWidget* crumb = screen.crumb(i);
        if (auto* last = qobject_cast<IdentifierText*>(crumb)) return last->value().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(crumb)) return button->text().toStdString();
        return std::string();
    };

    model.zoom(apps);
    QCoreApplication::processEvents();
    const std::vector<test::DrawnText> rows = test::drawnTexts(screen.list());
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const test::DrawnText& t) { return t.text == "Crumb Notes"; }))
        << "the row names the app";

    model.zoom(app);  // the app's folder is the focus, the last crumb
    EXPECT_EQ(crumbText(3), "Crumb Notes");
    model.zoom(app + "/cache");  // and a crumb to go back to
    EXPECT_EQ(crumbText(3), "Crumb Notes");
    EXPECT_EQ(crumbText(2), "app");
    EXPECT_EQ(crumbText(4), "cache");
    if (const QByteArray dir = qgetenv("LUMETRY_SHOTS"); !dir.isEmpty())
        screen.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("breadcrumb-app.png"));
}

}  // namespace
}  // namespace lumetry
