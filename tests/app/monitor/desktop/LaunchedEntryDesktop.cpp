// Programs launched from desktop entries, on a real X server (started by
// launched-entry.sh): one through `gio launch`, found by its entry's Exec
// program, and one started with GIO_LAUNCHED_DESKTOP_FILE as a desktop's
// launcher sets it, whose Exec line names another program. The Monitor,
// reading the live machine, lists each under its entry's name, and the row
// shows the entry's icon from the icon theme: an SVG for the one, a PNG for
// the other.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "../ChildProcess.h"
#include "app/kit/AppIconResolver.h"
#include "app/live/AppIcons.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveServices.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/MonitorListModel.h"
#include "app/monitor/MonitorListView.h"
#include "app/monitor/MonitorScreen.h"
#include "app/section/ShellState.h"
#include "probe/SystemReader.h"

using namespace lumetry;

namespace {

const QColor svgColour("#d0207a");
const QColor pngColour("#20a0d0");

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// The process running `program`, found among /proc: `gio launch` starts it
// as a grandchild and says nothing of it.
pid_t processRunning(const std::string& program)
{
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ignored)) {
        std::error_code error;
        if (std::filesystem::read_symlink(e.path() / "exe", error).string() == program)
            return static_cast<pid_t>(std::stoi(e.path().filename().string()));
    }
    return -1;
}

const AppUsage* appNamed(const LiveModel& live, const std::string& name)
{
    if (!live.snapshot()) return nullptr;
    for (const AppUsage& a : live.snapshot()->apps)
        if (a.name == name) return &a;
    return nullptr;
}

// Whether the row of `appID` on screen holds a pixel of the icon's colour.
bool rowShows(MonitorScreen& screen, const std::string& appID, const QColor& colour)
{
    const int row = screen.listModel().rowOfApp(appID);
    if (row < 0) return false;
    MonitorListView& view = screen.listView();
    const QRect rect = view.visualRect(screen.listModel().index(row, 0));
    if (rect.isEmpty()) return false;
    const QPoint origin = view.viewport()->mapTo(&screen, rect.topLeft());
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(screen.winId(), origin.x(), origin.y(), rect.width(), rect.height())
                            .toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).rgb() == colour.rgb()) return true;
    return false;
}

}  // namespace

TEST(LaunchedEntryDesktop, TheMonitorNamesLaunchedProgramsByTheirEntriesWithTheirIcons)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(dataHome.isEmpty());
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // Copies of sleep under names of our own, so each process is ours to find and end.
    const QString notes = bin.filePath("lumbar-notes"), sketch = bin.filePath("sketch-bin");
    for (const QString& copy : {notes, sketch}) ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
    qputenv("PATH", (bin.path() + ":" + qEnvironmentVariable("PATH")).toUtf8());

    const QString notesEntry = dataHome + "/applications/lumbar-notes.desktop";
    writeFile(notesEntry,
              "[Desktop Entry]\nType=Application\nName=Lumbar Notes\nIcon=lumbar-notes\nExec=lumbar-notes 600\n");
    writeFile(dataHome + "/icons/hicolor/scalable/apps/lumbar-notes.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
              "<rect width='64' height='64' fill='" +
                  svgColour.name().toUtf8() + "'/></svg>\n");
    const QString sketchEntry = dataHome + "/applications/sketch-pad.desktop";
    writeFile(sketchEntry, "[Desktop Entry]\nType=Application\nName=Sketch Pad\nIcon=sketch-pad\n"
                           "Categories=Graphics;\nExec=sketch-pad-launcher %U\n");
    QImage png(48, 48, QImage::Format_ARGB32);
    png.fill(pngColour);
    QDir().mkpath(dataHome + "/icons/hicolor/48x48/apps");
    ASSERT_TRUE(png.save(dataHome + "/icons/hicolor/48x48/apps/sketch-pad.png"));

    ASSERT_EQ(QProcess::execute("gio", {"launch", notesEntry}), 0) << "gio launch failed";
    // Not our child: ended at the end, by the pid found running our copy.
    struct Launched {
        pid_t pid = -1;
        ~Launched()
        {
            if (pid > 0) ::kill(pid, SIGTERM);
        }
    } launched;
    ASSERT_TRUE(waitFor([&] { return (launched.pid = processRunning(notes.toStdString())) > 0; }, 20000));
    qputenv("GIO_LAUNCHED_DESKTOP_FILE", sketchEntry.toUtf8());
    ChildProcess sketchProcess({sketch.toStdString(), "600"});
    qunsetenv("GIO_LAUNCHED_DESKTOP_FILE");
    ASSERT_GT(sketchProcess.pid(), 0);

    LiveModel live(LiveServices::make(std::make_shared<SystemReader>(), nullptr));
    ShellState shell;
    AppQuitter quitter{AppQuitter::Options{.confirm = [](const AppQuitter::Confirmation&) { return false; }}};
    MonitorScreen screen(live, shell, quitter);
    screen.resize(900, 700);
    screen.show();

    const bool listed = waitFor([&] { return appNamed(live, "Lumbar Notes") && appNamed(live, "Sketch Pad"); }, 30000);
    ASSERT_TRUE(listed) << "the launched programs are not listed under their entries' names";
    EXPECT_EQ(appNamed(live, "Lumbar Notes")->id, "app:lumbar-notes");
    EXPECT_EQ(appNamed(live, "Sketch Pad")->id, "app:sketch-pad");

    // Each alone on screen by the search, then its icon in its row.
    struct Shown {
        QString search;
        std::string appID;
        QColor colour;
    };
    for (const Shown& s :
         {Shown{"Lumbar", "app:lumbar-notes", svgColour}, Shown{"Sketch", "app:sketch-pad", pngColour}}) {
        shell.setSearchText(s.search);
        screen.refresh();
        EXPECT_TRUE(waitFor([&] { return rowShows(screen, s.appID, s.colour); }, 30000))
            << s.appID << " is not shown with its icon";
    }
}
