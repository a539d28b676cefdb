/*
 * Checks the image capture at three levels: a direct pass over rows, the reading of the command
 * line, and a scheduled run beside a live model and a history file. Direct passes write PNG files
 * into a temporary folder, and the tests read them back for names, sizes and colours. The last two
 * tests build a single row's widget and look at its labels without writing an image. The scheduled
 * run changes the shared Updater, so that test saves its state first and puts it back.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>

#include "app/entry/Capture.h"
#include "app/entry/CaptureRows.h"
#include "app/kit/ThemedLabel.h"
#include "app/live/LiveModel.h"
#include "app/live/ManualClock.h"
#include "app/live/Updater.h"
#include "app/live/WaitFor.h"
#include "app/monitor/PanelMenuRow.h"
#include "app/section/HistoryFeed.h"
#include "app/shell/SettingsScreen.h"
#include "core/history/Calendar.h"
#include "store/HistoryRecorder.h"

using namespace lumetry;

namespace {

// A view that tells its height for a width, as a panel of text would.
class Tall : public QWidget {
public:
    bool hasHeightForWidth() const override { return true; }
    // A width of 288 gives 144 + 7 = 151, far from the height of 1 the row below asks for.
    int heightForWidth(int w) const override { return w / 2 + 7; }
};

// Gives a braced list its element type, so the rows can be written with designated initializers
// alone.
std::vector<CaptureRow> rowsOf(std::vector<CaptureRow> rows) { return rows; }

}  // namespace

TEST(Capture, EachBuiltRowIsWrittenAtItsSizeAndUnbuiltRowsAreLeftOut)
{
    QTemporaryDir dir;
    // A model without snapshots, and no history in the context: the images have to come out
    // without either.
    LiveModel fixture(std::vector<Snapshot>{});
    CaptureContext context{.live = &fixture};
    std::ostringstream err;
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark})
        Capture::renderPass(captureRows(), context, scheme, dir.path(), err);
    EXPECT_EQ(err.str(), "");

    // Sorted by name, the order the expected list is written in.
    QStringList written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // The disk-space images are checked with their screens (tests/app/space).
    written.removeIf([](const QString& f) { return f.startsWith("space-map-") || f.startsWith("confirm-delete-"); });
    // Nine rows in two schemes make 18 files. The comparison is exact, so an extra image fails as
    // a missing one does; the rows that need a history file must not appear.
    EXPECT_EQ(written, (QStringList{"alerts-dark.png", "alerts-light.png", "cleaner-dark.png", "cleaner-light.png",
                                    "clear-history-dark.png", "clear-history-light.png", "history-dark.png",
                                    "history-light.png", "menubar-dark.png", "menubar-light.png", "panel-dark.png",
                                    "panel-light.png", "report-dark.png", "report-light.png", "settings-dark.png",
                                    "settings-light.png", "window-dark.png", "window-light.png"}));
    EXPECT_EQ(QImage(dir.filePath("panel-dark.png")).size(), QSize(288, 640));
    EXPECT_EQ(QImage(dir.filePath("cleaner-light.png")).size(), QSize(1180, 726));
    EXPECT_EQ(QImage(dir.filePath("settings-light.png")).size(), QSize(1180, 1700));
    EXPECT_EQ(QImage(dir.filePath("settings-dark.png")).size(), QSize(1180, 1700));
    // A missing or unreadable file loads as a null image, so this asks for a valid picture and
    // leaves its size open.
    EXPECT_FALSE(QImage(dir.filePath("clear-history-dark.png")).isNull());
    const QImage menubarLight(dir.filePath("menubar-light.png")), menubarDark(dir.filePath("menubar-dark.png"));
    const QImage windowLight(dir.filePath("window-light.png")), windowDark(dir.filePath("window-dark.png"));
    EXPECT_EQ(menubarLight.size(), QSize(110, 32));
    EXPECT_EQ(windowLight.size(), QSize(1180, 726));
    EXPECT_EQ(windowDark.size(), QSize(1180, 726));
    // A pass that ignored its scheme would write the same picture twice.
    EXPECT_NE(menubarLight, menubarDark);
    EXPECT_NE(windowLight, windowDark);
    // The menu-bar grounds: white level 0.93 and 0.16.
    EXPECT_EQ(menubarLight.pixel(1, 1), QColor::fromRgbF(0.93f, 0.93f, 0.93f).rgb());
    EXPECT_EQ(menubarDark.pixel(1, 1), QColor::fromRgbF(0.16f, 0.16f, 0.16f).rgb());
}

// The three rows cover a height taken from the widget, a write that can't succeed and a row that
// is left out.
TEST(Capture, AFittedRowTakesTheHeightItAsksForAndAFailedWriteIsNamed)
{
    QTemporaryDir dir;
    std::ostringstream err;
    // The second row's prefix names a subfolder "gone" that doesn't exist, which makes its write
    // fail. The third wants a history, which the empty context below doesn't have.
    const auto rows = rowsOf({
        {.prefix = "tall-", .size = {288, 1}, .fitted = true, .make = [](const CaptureContext&) { return new Tall; }},
        {.prefix = "gone/x-", .size = {10, 10}, .make = [](const CaptureContext&) { return new QWidget; }},
        {.prefix = "history-only-",
         .size = {10, 10},
         .onlyWithHistory = true,
         .make = [](const CaptureContext&) { return new QWidget; }},
    });
    Capture::renderPass(rows, {}, Theme::Scheme::light, dir.path(), err);
    // The width stays 288 and the height becomes heightForWidth(288), 151.
    EXPECT_EQ(QImage(dir.filePath("tall-light.png")).size(), QSize(288, 151));
    EXPECT_FALSE(QFile::exists(dir.filePath("history-only-light.png")));
    // The whole text is compared: the failed write gets one line with its full path, and the row
    // left out gets none.
    EXPECT_EQ(err.str(), "capture: couldn't write " + dir.filePath("gone/x-light.png").toStdString() + "\n");
}

// "--capture" needs a folder after it, whatever that looks like; only then
// do "--update-preview" with its version and "--history-db" count.
TEST(Capture, TheArgumentsAskForAFolderAnUpdatePreviewAndTheHistoryFile)
{
    // Relative folders are expected under the current directory, absolute ones as given.
    const QString here = QDir::currentPath();
    struct Case {
        std::vector<std::string> arguments;
        std::optional<Capture::Request> asked;
    };
    // The word after "--capture" is the folder even when it looks like a switch. In the last case
    // "--history-db" is therefore both the folder's name and the switch that sets historyFlag. An
    // "--update-preview" at the end has no version, so updatePreview stays unset while the capture
    // is still asked for.
    const Case cases[] = {
        {{"lumetry"}, std::nullopt},
        {{"lumetry", "--update-preview", "2.0", "--history-db", "h.sqlite"}, std::nullopt},
        {{"lumetry", "--update-preview", "2.0", "--capture"}, std::nullopt},
        {{"lumetry", "--capture", "shots"}, Capture::Request{.folder = here + "/shots"}},
        {{"lumetry", "--capture", "/tmp/shots", "--update-preview"}, Capture::Request{.folder = "/tmp/shots"}},
        {{"lumetry", "--history-db", "h.sqlite", "--capture", "/tmp/shots", "--update-preview", "2.0"},
         Capture::Request{.folder = "/tmp/shots", .updatePreview = "2.0", .historyFlag = true}},
        {{"lumetry", "--capture", "--history-db"},
         Capture::Request{.folder = here + "/--history-db", .historyFlag = true}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments) line += a + " ";
        SCOPED_TRACE(line);
        const std::optional<Capture::Request> asked = Capture::request(c.arguments);
        // Stops the test on a mismatch. After it both optionals agree, so testing `asked` alone is
        // enough before reading either.
        ASSERT_EQ(asked.has_value(), c.asked.has_value());
        if (!asked) continue;
        EXPECT_EQ(asked->folder, c.asked->folder);
        EXPECT_EQ(asked->updatePreview, c.asked->updatePreview);
        EXPECT_EQ(asked->historyFlag, c.asked->historyFlag);
    }
}

// The capture of a running application: from the start the live model reads
// every 2 seconds and the panel offers the previewed update; later every
// image, the history file's three among them, then done.txt, in a folder it
// made.
TEST(Capture, TheScheduledCaptureMakesItsFolderAndWritesDoneLast)
{
    QTemporaryDir dir;
    // None of these three levels exists yet, so the capture has to make the parents too.
    const QString folder = dir.filePath("new/nested/shots");
    auto clock = std::make_shared<test::ManualClock>();
    LiveModel live({.read = [] { return SystemSample(Date{1'800'000'000.0}); },
                    .bundleIdentifier = [](const std::string&) { return std::optional<std::string>(); },
                    .clock = clock});
    // The model starts at 5 seconds, so the 2.0 found further down comes from the capture's call.
    ASSERT_EQ(clock->period, 5.0);
    const std::string file = dir.filePath("history.sqlite").toStdString();
    // `post` queues the function to the application object, so it runs on the main thread in a
    // later turn of the event loop. The clock is fixed at the same moment as the model's sample.
    const auto recorder = HistoryRecorder::create(
        file, {.post = [](std::function<void()> f) { QMetaObject::invokeMethod(qApp, f, Qt::QueuedConnection); },
               .calendar = Calendar::utc(),
               .now = [] { return Date{1'800'000'000.0}; }});
    HistoryFeed feed(recorder);
    // The Updater is shared by the whole process; its state is put back below so that later tests
    // don't find the previewed update.
    const UpdateState before = Updater::shared().state();
    const CaptureContext context{.live = &live, .history = &feed};
    Capture::scheduleIfRequested(
        {"lumetry", "--capture", folder.toStdString(), "--update-preview", "9.9", "--history-db", file}, context, 20);
    // These checks follow the call with no wait between: the folder, the faster reading and the
    // update offer are there at once, while done.txt is still to come.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_FALSE(QFile::exists(folder + "/done.txt"));
    EXPECT_EQ(clock->period, 2.0);
    EXPECT_EQ(live.interval(), 2.0);
    EXPECT_EQ(Updater::shared().state(), UpdateState::available("9.9", QString("A preview of the update banner.")));
    {
        // Builds the panel from the same row the capture uses, with the same context, and looks
        // for the offer among its menu rows.
        const auto panel = std::find_if(captureRows().begin(), captureRows().end(),
                                        [](const CaptureRow& r) { return r.prefix == "panel-"; });
        ASSERT_NE(panel, captureRows().end());
        // The row's function returns a new widget without a parent, so the test has to own it.
        std::unique_ptr<QWidget> view(panel->make(context));
        QStringList offers;
        // The panel is never shown, so isVisible() would be false for its rows. isVisibleTo()
        // tells whether a row would show once the panel did.
        for (const PanelMenuRow* row : view->findChildren<PanelMenuRow*>())
            if (row->isVisibleTo(view.get())) offers << row->title();
        EXPECT_TRUE(offers.contains("Install Lumetry 9.9…")) << offers.join(" | ").toStdString();
    }

    // Once done.txt is there the images are too, as it is written last; the checks after this need
    // no wait of their own.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(folder + "/done.txt"); }, 20000));
    QFile done(folder + "/done.txt");
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.readAll(), "done\n");
    EXPECT_TRUE(QFile::exists(folder + "/window-dark.png"));
    // Three prefixes in two schemes: six images that depend on the history file.
    for (const char* name : {"history-file-24h-", "history-file-7d-", "report-file-"})
        for (const char* scheme : {"light", "dark"}) {
            const QString image = folder + "/" + name + scheme + ".png";
            EXPECT_EQ(QImage(image).size(), QSize(1180, 900)) << image.toStdString();
        }
    Updater::shared().setState(before);

    // Without a folder after the switch nothing is captured.
    Capture::scheduleIfRequested({"lumetry", "--capture"}, {.live = &live}, 1);
    // Lets the event loop turn while `live` still exists, so a capture queued by mistake would run
    // here and not after the test.
    spin(30);
}

// The capture opens no history of its own without "--history-db"; its
// settings image still says what the application does with history.
TEST(Capture, TheSettingsImageShowsTheLiveSettingsWithoutAHistoryFile)
{
    // A feed without a recorder: no history is open, whether or not a file was named.
    HistoryFeed none(nullptr);
    // The two rounds differ in historyFlag alone, so the flag decides the text.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "with --history-db" : "without --history-db");
        const CaptureContext context{.history = &none, .historyFlag = named};
        const auto row = std::find_if(captureRows().begin(), captureRows().end(),
                                      [](const CaptureRow& r) { return r.prefix == "settings-"; });
        ASSERT_NE(row, captureRows().end());
        std::unique_ptr<QWidget> view(row->make(context));
        // The screen sits somewhere inside the row's widget and is found by its type.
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
    // Comes before the loop, which uses `row` in both rounds.
    ASSERT_NE(row, captureRows().end());
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "with --history-db" : "without --history-db");
        // A new widget for each round, so no label is left over from the round before.
        std::unique_ptr<QWidget> view(row->make({.live = &live, .history = &none, .historyFlag = named}));
        ASSERT_TRUE(view);
        QStringList texts;
        for (const QLabel* label : view->findChildren<QLabel*>()) texts << label->text();
        // The list is searched for a whole label, so a longer sentence that begins with these
        // words doesn't count.
        EXPECT_EQ(texts.contains("History isn't available"), named);
    }
}
