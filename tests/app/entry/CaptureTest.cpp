#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "app/entry/Capture.h"
#include "app/entry/CaptureRows.h"
#include "app/kit/ThemedLabel.h"
#include "app/live/LiveModel.h"
#include "app/live/WaitFor.h"
#include "app/section/HistoryFeed.h"
#include "app/shell/SettingsScreen.h"

using namespace lumetry;

namespace {

// A view that tells its height for a width, as a panel of text would.
class Tall : public QWidget {
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w / 2 + 7; }
};

std::vector<CaptureRow> rowsOf(std::vector<CaptureRow> rows) { return rows; }

}  // namespace

TEST(Capture, EachBuiltRowIsWrittenAtItsSizeAndUnbuiltRowsAreLeftOut)
{
    QTemporaryDir dir;
    LiveModel fixture(std::vector<Snapshot>{});
    CaptureContext context{.live = &fixture};
    std::ostringstream err;
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark})
        Capture::renderPass(captureRows(), context, scheme, dir.path(), err);
    EXPECT_EQ(err.str(), "");

    QStringList written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // The disk-space images are checked with their screens (tests/app/space).
    written.removeIf([](const QString& f) { return f.startsWith("space-map-") || f.startsWith("confirm-delete-"); });
    EXPECT_EQ(written, (QStringList{"alerts-dark.png", "alerts-light.png", "cleaner-dark.png", "cleaner-light.png",
                                    "clear-history-dark.png", "clear-history-light.png", "history-dark.png",
                                    "history-light.png", "menubar-dark.png", "menubar-light.png", "panel-dark.png",
                                    "panel-light.png", "report-dark.png", "report-light.png", "settings-dark.png",
                                    "settings-light.png", "window-dark.png", "window-light.png"}));
    EXPECT_EQ(QImage(dir.filePath("panel-dark.png")).size(), QSize(288, 640));
    EXPECT_EQ(QImage(dir.filePath("cleaner-light.png")).size(), QSize(1180, 726));
    EXPECT_EQ(QImage(dir.filePath("settings-light.png")).size(), QSize(1180, 1700));
    EXPECT_EQ(QImage(dir.filePath("settings-dark.png")).size(), QSize(1180, 1700));
    EXPECT_FALSE(QImage(dir.filePath("clear-history-dark.png")).isNull());
    const QImage menubarLight(dir.filePath("menubar-light.png")), menubarDark(dir.filePath("menubar-dark.png"));
    const QImage windowLight(dir.filePath("window-light.png")), windowDark(dir.filePath("window-dark.png"));
    EXPECT_EQ(menubarLight.size(), QSize(110, 32));
    EXPECT_EQ(windowLight.size(), QSize(1180, 726));
    EXPECT_EQ(windowDark.size(), QSize(1180, 726));
    EXPECT_NE(menubarLight, menubarDark);
    EXPECT_NE(windowLight, windowDark);
    // The menu-bar grounds: white level 0.93 and 0.16.
    EXPECT_EQ(menubarLight.pixel(1, 1), QColor::fromRgbF(0.93f, 0.93f, 0.93f).rgb());
    EXPECT_EQ(menubarDark.pixel(1, 1), QColor::fromRgbF(0.16f, 0.16f, 0.16f).rgb());
}

TEST(Capture, AFittedRowTakesTheHeightItAsksForAndAFailedWriteIsNamed)
{
    QTemporaryDir dir;
    std::ostringstream err;
    const auto rows = rowsOf({
        {.prefix = "tall-", .size = {288, 1}, .fitted = true, .make = [](const CaptureContext&) { return new Tall; }},
        {.prefix = "gone/x-", .size = {10, 10}, .make = [](const CaptureContext&) { return new QWidget; }},
        {.prefix = "history-only-",
         .size = {10, 10},
         .onlyWithHistory = true,
         .make = [](const CaptureContext&) { return new QWidget; }},
    });
    Capture::renderPass(rows, {}, Theme::Scheme::light, dir.path(), err);
    EXPECT_EQ(QImage(dir.filePath("tall-light.png")).size(), QSize(288, 151));
    EXPECT_FALSE(QFile::exists(dir.filePath("history-only-light.png")));
    EXPECT_EQ(err.str(), "capture: couldn't write " + dir.filePath("gone/x-light.png").toStdString() + "\n");
}

TEST(Capture, TheScheduledCaptureMakesItsFolderAndWritesDoneLast)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("new/nested/shots");
    LiveModel fixture(std::vector<Snapshot>{});
    Capture::scheduleIfRequested({"lumetry", "--capture", folder.toStdString()}, {.live = &fixture}, 20);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_FALSE(QFile::exists(folder + "/done.txt"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(folder + "/done.txt"); }, 20000));
    QFile done(folder + "/done.txt");
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.readAll(), "done\n");
    EXPECT_TRUE(QFile::exists(folder + "/window-dark.png"));

    // Without a folder after the switch nothing is captured.
    Capture::scheduleIfRequested({"lumetry", "--capture"}, {.live = &fixture}, 1);
    spin(30);
}

// The capture opens no history of its own without "--history-db"; its
// settings image still says what the application does with history.
TEST(Capture, TheSettingsImageShowsTheLiveSettingsWithoutAHistoryFile)
{
    HistoryFeed none(nullptr);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "with --history-db" : "without --history-db");
        const CaptureContext context{.history = &none, .historyFlag = named};
        const auto row = std::find_if(captureRows().begin(), captureRows().end(),
                                      [](const CaptureRow& r) { return r.prefix == "settings-"; });
        ASSERT_NE(row, captureRows().end());
        std::unique_ptr<QWidget> view(row->make(context));
        auto* settings = view->findChild<SettingsScreen*>();
        ASSERT_TRUE(settings);
        // A named file that could not be opened is what the image then shows.
        EXPECT_EQ(settings->historyLine()->text(), named ? "History isn't available, so nothing is being kept"
                                                         : "Lumetry keeps 30 days of history on this computer");
    }
}

// The panel's image: a named history file that couldn't be opened is said
// there as the application's panel says it; without one the capture opens no
// history, which the application would, and the panel says nothing of it.
TEST(Capture, ThePanelImageSaysHistoryHasStoppedOnlyForANamedFile)
{
    HistoryFeed none(nullptr);
    LiveModel live(std::vector<Snapshot>{});
    const auto row = std::find_if(captureRows().begin(), captureRows().end(),
                                  [](const CaptureRow& r) { return r.prefix == "panel-"; });
    ASSERT_NE(row, captureRows().end());
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "with --history-db" : "without --history-db");
        std::unique_ptr<QWidget> view(row->make({.live = &live, .history = &none, .historyFlag = named}));
        ASSERT_TRUE(view);
        QStringList texts;
        for (const QLabel* label : view->findChildren<QLabel*>()) texts << label->text();
        EXPECT_EQ(texts.contains("History isn't available"), named);
    }
}
