#include "app/space/SpaceMapScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

#include "app/entry/Capture.h"
#include "app/entry/CaptureRows.h"
#include "app/kit/Theme.h"
#include "app/live/UserDefaults.h"
#include "app/space/DetailsPanel.h"
#include "app/space/FolderList.h"
#include "app/space/SpaceMapCapture.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SpaceText.h"
#include "app/space/SunburstView.h"

namespace lumetry {
namespace {

// Lays a screen out at a size without a window system, as the capture does.
void lay(QWidget& w, QSize size)
{
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(size);
    w.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void saveShot(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("LUMETRY_SHOTS");
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull());
    if (!dir.isEmpty()) shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

TEST(SpaceMapScreen, TextsOfTheHeader)
{
    struct CountCase {
        std::int64_t n;
        const char* text;
    };
    for (const CountCase& c : std::initializer_list<CountCase>{{0, "0"},
                                                               {999, "999"},
                                                               {1'000, "1k"},
                                                               {1'999, "1k"},
                                                               {999'999, "999k"},
                                                               {1'000'000, "1.0M"},
                                                               {2'500'000, "2.5M"},
                                                               {12'345'678, "12.3M"}}) {
        EXPECT_EQ(SpaceMapScreen::count(c.n), c.text);
    }
    const std::string home = "/Users/me";
    EXPECT_EQ(SpaceMapScreen::place("/Users/me/Library/Caches/x", home), "~/Library");
    EXPECT_EQ(SpaceMapScreen::place("/Users/me/Documents", home), "~/Documents");
    EXPECT_EQ(SpaceMapScreen::place("/Applications/Xcode.app/Contents", home), "/Applications");
    EXPECT_EQ(SpaceMapScreen::place("/", home), "/");
    EXPECT_EQ(SpaceMapScreen::place("/Users/me", home), "/Users");
    EXPECT_EQ(SpaceMapScreen::place("/Users/mea/x", home), "/Users");

    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    EXPECT_EQ(screen.rootName(), "Home");
    EXPECT_EQ(screen.rootLabel(Date{2e9 - 120 + 59}), "~/ · scanned just now");
    EXPECT_EQ(screen.rootLabel(Date{2e9 - 120 + 60}), "~/ · scanned 1 min ago");
    EXPECT_EQ(screen.progressText(), "Scanning");
}

TEST(SpaceMapScreen, APinnedChoiceNeverWritesTheSettingAndAFreeOneDoes)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("Lumetry.json"));
    auto model = SpaceMapFixture::model({}, Date{2e9});
    {
        SpaceMapScreen pinned(*model, true, &defaults);
        pinned.setShowsRings(false);
        EXPECT_FALSE(pinned.showsRings());
        EXPECT_FALSE(defaults.value("storage.showsRings").isValid());
    }
    SpaceMapScreen free(*model, std::nullopt, &defaults);
    EXPECT_FALSE(free.showsRings());
    free.setShowsRings(true);
    EXPECT_EQ(defaults.value("storage.showsRings"), QVariant(true));
}

TEST(SpaceMapScreen, DetailsFromSixHundredFortyAndOverviewFromSevenHundredTwenty)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    lay(screen, {639, 600});
    EXPECT_FALSE(screen.details()->isVisible());
    screen.resize(640, 600);
    EXPECT_TRUE(screen.details()->isVisible());
    screen.resize(310 + 719, 600);
    EXPECT_FALSE(screen.overview()->isVisible());
    screen.resize(310 + 720, 600);
    EXPECT_TRUE(screen.overview()->isVisible());
}

TEST(SpaceMapScreen, TheListsKeysMoveOpenClimbAndList)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    lay(screen, {1180, 726});
    FolderList* list = screen.list();
    ASSERT_EQ(list->rows().front()->path, "/Users/me/Library");
    const auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(list, &event);
    };
    model->open("/Users/me/work");
    ASSERT_EQ(model->focusPath(), "/Users/me/work");
    press(Qt::Key_Up);  // nothing selected: Up takes the last row
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/api");
    press(Qt::Key_Down);
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/api") << "the last row stays";
    press(Qt::Key_Up);
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/site");
    press(Qt::Key_Up);
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/site") << "the first row stays";
    press(Qt::Key_Space);
    EXPECT_TRUE(model->removal().selection().contains("/Users/me/work/site"));
    press(Qt::Key_Return);
    EXPECT_EQ(model->focusPath(), "/Users/me/work/site");
    press(Qt::Key_Left);
    EXPECT_EQ(model->focusPath(), "/Users/me/work");
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/site");
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(model->focusPath(), "/Users/me");
    press(Qt::Key_Backspace);  // "work" inspected and may go: listed and confirmed
    EXPECT_TRUE(model->removal().confirming());
}

TEST(SpaceMapScreen, ANameThatIsNotUtf8ShowsReplacementsButKeepsItsBytes)
{
    const std::string bad = std::string("/Users/me/caf\xE9") + " & <b>x</b>";
    EXPECT_EQ(SpaceText::text(bad), QString::fromUtf8("/Users/me/caf\uFFFD & <b>x</b>"));
    EXPECT_EQ(SpaceText::fileUri(bad), QByteArray("file:///Users/me/caf%E9%20%26%20%3Cb%3Ex%3C/b%3E"));
    EXPECT_EQ(SpaceText::menuText("a & b"), "a && b");
    EXPECT_EQ(SpaceText::tooltip("<b>x</b>"), "<qt>&lt;b&gt;x&lt;/b&gt;</qt>");
}

TEST(SpaceMapScreen, RendersEveryStateOfTheSample)
{
    {
        Theme::ScopedScheme dark(Theme::Scheme::dark);
        auto model = SpaceMapFixture::model({"/Users/me/work", "/Users/me/Downloads/installer.dmg"}, Date{2e9});
        SpaceMapScreen screen(*model, false);
        lay(screen, {1180, 726});
        saveShot(screen, "list-dark.png");
    }
    {
        auto model = SpaceMapFixture::model({}, Date{2e9});
        SpaceMapScreen screen(*model, false);
        lay(screen, {1180, 726});
        saveShot(screen, "list.png");
    }
    {
        auto model = SpaceMapFixture::model({}, Date{2e9});
        SpaceMapScreen screen(*model, true);
        lay(screen, {1180, 726});
        SunburstArc target;
        for (const auto& a : model->arcs()) {
            if (a.path.ends_with("/Containers/com.tinyspeck.slackmacgap")) target = a;
        }
        screen.rings()->restOn(target);
        EXPECT_TRUE(screen.rings()->tooltipVisible());
        saveShot(screen, "hover.png");
    }
    {
        auto model = SpaceMapFixture::projectModel(Date{2e9});
        SpaceMapScreen screen(*model, false);
        lay(screen, {1180, 1100});
        saveShot(screen, "project.png");
    }
    {
        SpaceMapModel idle("/nowhere", ScanCache{.path = "/nowhere/space-map.json"}, false);
        SpaceMapScreen screen(idle, false);
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(1180, 726);
        saveShot(screen, "prompt.png");
    }
}

}  // namespace
}  // namespace lumetry

namespace lumetry {
namespace {

TEST(SpaceMapCapture, EveryImageInBothAppearancesAtItsSizeWithTheHoverCardShown)
{
    std::vector<CaptureRow> rows;
    for (const CaptureRow& row : captureRows()) {
        if (row.prefix.starts_with("space-map") || row.prefix == "confirm-delete-") rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 7u);
    QTemporaryDir dir;
    CaptureContext context;
    context.now = 2e9;
    std::ostringstream err;
    for (auto scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Capture::renderPass(rows, context, scheme, dir.path(), err);
    }
    EXPECT_EQ(err.str(), "");
    for (const CaptureRow& row : rows) {
        for (const char* look : {"light", "dark"}) {
            const QString file = dir.filePath(QString::fromStdString(row.prefix) + look + ".png");
            EXPECT_EQ(QImage(file).size(), row.size) << file.toStdString();
        }
    }

    std::unique_ptr<QWidget> hover(SpaceMapCapture::hover(Date{2e9}));
    lay(*hover, {1180, 726});
    bool cardShown = false;
    for (SunburstView* rings : hover->findChildren<SunburstView*>()) cardShown = cardShown || rings->tooltipVisible();
    EXPECT_TRUE(cardShown);
}

}  // namespace
}  // namespace lumetry
