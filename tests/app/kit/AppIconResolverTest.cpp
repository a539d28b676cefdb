#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/kit/AppIconIdentity.h"
#include "app/kit/AppIconResolver.h"
#include "app/kit/AppIdentityIcon.h"
#include "app/live/AppIcons.h"
#include "app/live/WaitFor.h"
#include "probe/WallClock.h"
#include "probe/linux/InstalledApps.h"
#include "tests/probe/disk/TempTree.h"

using namespace lumetry;

TEST(AppIconIdentity, ColourIndexIsDjb2OfTheUtf8Bytes)
{
    struct Row {
        const char* identity;
        int count;
        int index;
    };
    const Row rows[] = {
        {"abc", 6, 3},  // h = 193485963
        {"", 6, 5},     // 5381 % 6
        {"abc", 1, 0},  {"abc", 0, 0},
        {"abc", -4, 0}, {"org.mozilla.firefox", 6, AppIconIdentity::colorIndex("org.mozilla.firefox", 6)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppIconIdentity::colorIndex(row.identity, row.count), row.index) << row.identity;
    // Bytes above 127 count as unsigned: "é" is C3 A9.
    EXPECT_EQ(AppIconIdentity::colorIndex("\xC3\xA9", 1000), int(((5381u * 33 + 0xC3) * 33 + 0xA9) % 1000));
}

namespace {

// A data folder with desktop entries and hicolor icons of our own.
class IconTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        image("icons/hicolor/48x48/mimetypes/application-x-executable.png", Qt::gray);
        entry("org.example.Paint", "Icon=paint");
        image("icons/hicolor/48x48/apps/paint.png", Qt::red);
        entry("org.example.Plain", "Icon=plain");
        image("icons/hicolor/64x64/apps/plain.png", Qt::gray);  // the generic icon again
        entry("org.example.NoIcon", "");
        entry("org.example.Absolute", "Icon=" + root + "/elsewhere/abs.png");
        image("elsewhere/abs.png", Qt::blue);
        entry("org.example.Sneaky", "Icon=../../../elsewhere/abs");
    }

    void image(const QString& rel, Qt::GlobalColor color)
    {
        const QString path = root + "/" + rel;
        QDir().mkpath(QFileInfo(path).path());
        QImage img(48, 48, QImage::Format_ARGB32);
        img.fill(color);
        ASSERT_TRUE(img.save(path));
    }

    // An SVG drawing of `body` at `rel`, `side` wide and high: a green square
    // unless said otherwise.
    void drawing(const QString& rel, const QByteArray& body = "<rect width='16' height='16' fill='#00ff00'/>",
                 const QByteArray& side = "16")
    {
        const QString path = root + "/" + rel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns='http://www.w3.org/2000/svg' width='" + side + "' height='" + side + "'>" + body +
                "</svg>\n");
    }

    void entry(const QString& id, const QString& iconLine)
    {
        QDir().mkpath(root + "/applications");
        QFile f(root + "/applications/" + id + ".desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=true\n" + iconLine + "\n").toUtf8());
    }

    std::optional<QImage> ask(AppIconResolver& resolver, const QString& id)
    {
        QObject context;
        std::optional<std::optional<QImage>> answer;
        resolver.icon(id, &context, [&](std::optional<QImage> icon) { answer = std::move(icon); });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    }

    // The resolver as the application makes it, over this tree alone.
    AppIconResolver::EntryIcon entries()
    {
        auto apps = std::make_shared<InstalledApps>(DesktopRoots{.dataDirs = {root.toStdString()}});
        return [apps](const QString& id) { return AppIcons::entryIcon(id, *apps); };
    }

    QTemporaryDir dir;
    QString root;
};

}  // namespace

TEST_F(IconTree, InstalledIconsAreFoundAndTheGenericOneCountsAsNone)
{
    AppIconResolver resolver({root}, entries());
    const auto paint = ask(resolver, "org.example.Paint");
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->pixelColor(10, 10), QColor(Qt::red));
    const auto absolute = ask(resolver, "org.example.Absolute");
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->pixelColor(10, 10), QColor(Qt::blue));
    for (const char* none : {"org.example.Plain", "org.example.NoIcon", "org.example.Missing", "org.example.Sneaky",
                             "../applications/org.example.Paint"}) {
        EXPECT_FALSE(ask(resolver, none)) << none;
    }
}

TEST_F(IconTree, EachIdentityIsResolvedOnceAndAMissingAppIsCachedToo)
{
    AppIconResolver resolver({root}, entries());
    EXPECT_FALSE(resolver.peek("org.example.Paint").cached);

    // Two rows of the same app at once: the second request finds the answer on the queue.
    QObject context;
    int answers = 0;
    for (int i = 0; i < 2; ++i) resolver.icon("org.example.Paint", &context, [&](std::optional<QImage>) { ++answers; });
    ASSERT_TRUE(waitFor([&] { return answers == 2; }));
    EXPECT_EQ(resolver.resolutions(), 1);

    EXPECT_FALSE(ask(resolver, "org.example.Missing"));
    const auto state = resolver.peek("org.example.Missing");
    EXPECT_TRUE(state.cached);
    EXPECT_FALSE(state.icon);
    EXPECT_FALSE(ask(resolver, "org.example.Missing"));
    EXPECT_EQ(resolver.resolutions(), 2);
}

// A resolver that goes while it looks an icon up hands nothing back, even
// to a context that is still there: the answer came from a resolver that is gone.
TEST_F(IconTree, AResolverDestroyedWhileItLooksUpAnswersNothing)
{
    QObject context;
    int answers = 0;
    {
        AppIconResolver resolver({root}, entries());
        for (const char* id : {"org.example.Paint", "org.example.Absolute", "org.example.Plain"})
            resolver.icon(id, &context, [&](std::optional<QImage>) { ++answers; });
        // The first lookup has begun; the event loop has not run.
        for (int i = 0; i < 6000 && resolver.resolutions() == 0; ++i) QThread::msleep(1);
        ASSERT_GE(resolver.resolutions(), 1);
    }
    waitFor([] { return false; }, 100);
    EXPECT_EQ(answers, 0);
}

TEST_F(IconTree, TheViewShowsTheMonogramUntilAnIconComesAndDropsAStaleAnswer)
{
    AppIconResolver resolver({root}, entries());
    AppIdentityIcon none(resolver, std::nullopt, "A", Theme::monogramPalette[0], 28);
    AppIdentityIcon empty(resolver, QString(), "A", Theme::monogramPalette[0], 28);
    EXPECT_FALSE(none.showsIcon());
    EXPECT_FALSE(empty.showsIcon());
    EXPECT_EQ(resolver.resolutions(), 0);

    AppIdentityIcon view(resolver, QString("org.example.Paint"), "P", Theme::monogramPalette[1], 28);
    EXPECT_FALSE(view.showsIcon());
    // Before the answer arrives the row now shows another app without an icon.
    view.setIdentity(QString("org.example.NoIcon"), "N", Theme::monogramPalette[2]);
    ASSERT_TRUE(waitFor([&] { return resolver.peek("org.example.NoIcon").cached; }));
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(view.showsIcon());

    view.setIdentity(QString("org.example.Paint"), "P", Theme::monogramPalette[1]);
    EXPECT_TRUE(view.showsIcon());  // cached by now: no queue work
}

// An app whose theme gives only a drawing shows it, drawn; the user's icon
// theme is asked before hicolor.
TEST_F(IconTree, DrawingsAndTheUsersThemeGiveIcons)
{
    entry("org.example.Vector", "Icon=vector");
    drawing("icons/hicolor/scalable/apps/vector.svg");
    entry("org.example.Themed", "Icon=themed");
    image("icons/hicolor/48x48/apps/themed.png", Qt::red);
    image("icons/Mine/48x48/apps/themed.png", Qt::blue);
    entry("org.example.Broken", "Icon=broken");
    QFile broken(root + "/icons/hicolor/scalable/apps/broken.svg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a drawing");
    broken.close();

    AppIconResolver resolver({root}, entries(), {"Mine"});
    const auto vector = ask(resolver, "org.example.Vector");
    ASSERT_TRUE(vector);
    EXPECT_GE(vector->width(), 64);  // drawn large, not the drawing's own 16 px
    EXPECT_EQ(vector->pixelColor(vector->width() / 2, vector->height() / 2), QColor(Qt::green));
    const auto themed = ask(resolver, "org.example.Themed");
    ASSERT_TRUE(themed);
    EXPECT_EQ(themed->pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_FALSE(ask(resolver, "org.example.Broken"));

    AppIconResolver hicolorOnly({root}, entries());
    EXPECT_EQ(ask(hicolorOnly, "org.example.Themed")->pixelColor(10, 10), QColor(Qt::red));
}

namespace {

std::mutex warningsLock;
QStringList warnings;

void keepWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard guard(warningsLock);
    warnings << message;
}

int visiblePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    return count;
}

}  // namespace

// A dot is part of an icon's name ("mini.xterm"); only an image file's ending
// is dropped. A drawing made of text (XTerm's own icon is two letters) shows
// under the application's pixel-sized fonts, and an icon that shows nothing
// is no icon: the row shows the monogram, never an empty tile.
TEST_F(IconTree, DottedNamesTextDrawingsAndBlankIconsGiveTheIconOrTheMonogram)
{
    entry("org.example.Term", "Icon=mini.term");
    drawing("icons/hicolor/scalable/apps/mini.term.svg",
            "<text x='2' y='46' transform='scale(1.1,0.9)' style='font-family:DejaVu Sans;line-height:0%'>"
            "<tspan x='2' y='46' style='font-size:52px;line-height:1.25;fill:#0000f1'>T</tspan></text>",
            "48px");
    entry("org.example.Dotted", "Icon=dotted.name");
    image("icons/hicolor/48x48/apps/dotted.name.png", Qt::red);
    entry("org.example.Suffixed", "Icon=suffixed.png");
    image("icons/hicolor/48x48/apps/suffixed.png", Qt::blue);
    entry("org.example.OldStyle", "Icon=old.style.xpm");
    image("pixmaps/old.style.xpm", Qt::green);
    entry("org.example.Blank", "Icon=blank.icon");
    drawing("icons/hicolor/scalable/apps/blank.icon.svg", "<g/>", "48px");
    entry("org.example.Clear", "Icon=clear");
    QImage clear(48, 48, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(root + "/pixmaps/clear.png"));

    // The application's fonts are set in pixels.
    const QFont before = QGuiApplication::font();
    QGuiApplication::setFont(Theme::Fonts::body());
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    AppIconResolver resolver({root}, entries());
    const auto term = ask(resolver, "org.example.Term");
    EXPECT_GT(term ? visiblePixels(*term) : 0, 128 * 128 / 10);
    const std::pair<const char*, QColor> pictures[] = {
        {"org.example.Dotted", Qt::red}, {"org.example.Suffixed", Qt::blue}, {"org.example.OldStyle", Qt::green}};
    for (const auto& [id, colour] : pictures) {
        const auto icon = ask(resolver, id);
        EXPECT_EQ(icon ? icon->pixelColor(10, 10) : QColor(), colour) << id;
    }
    for (const char* none : {"org.example.Blank", "org.example.Clear"}) EXPECT_FALSE(ask(resolver, none)) << none;
    qInstallMessageHandler(previous);
    QGuiApplication::setFont(before);
    {
        std::lock_guard guard(warningsLock);
        EXPECT_TRUE(warnings.filter("Pixel size").isEmpty()) << warnings.join('\n').toStdString();
    }

    // The row without an icon shows the monogram.
    AppIdentityIcon view(resolver, QString("org.example.Blank"), "B", Theme::monogramPalette[1], 28);
    EXPECT_FALSE(view.showsIcon());
    EXPECT_EQ(view.grab().toImage().pixelColor(14, 4), Theme::monogramPalette[1]());
}

namespace {

// Everything below `root`, folders and files. Listing a folder marks it read.
std::vector<std::string> everythingBelow(const std::string& root)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        paths.push_back(it->path().string());
    return paths;
}

// Access times by path, read by status alone.
std::map<std::string, std::int64_t> accessTimes(const std::vector<std::string>& paths)
{
    std::map<std::string, std::int64_t> times;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) times[path] = st.st_atim.tv_sec;
    }
    return times;
}

// Marks them read weeks ago and changed before that: a plain read marks
// them again (relatime).
void age(const std::vector<std::string>& paths)
{
    const auto now = static_cast<std::int64_t>(WallClock::now().secondsSince1970);
    const struct timespec times[2] = {{static_cast<time_t>(now - 40 * 86'400), 0},
                                      {static_cast<time_t>(now - 50 * 86'400), 0}};
    for (const std::string& path : paths) ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

// Icons in the user's data folder are theirs, and reading one leaves its
// access time ("Last used") as reading their app entries does: pictures,
// drawings and the generic icon, as their owner or as root.
TEST_F(IconTree, ReadingIconsLeavesTheirAccessTimes)
{
    entry("org.example.Vector", "Icon=vector");
    drawing("icons/hicolor/scalable/apps/vector.svg");
    entry("org.example.OldStyle", "Icon=old.style.xpm");
    image("pixmaps/old.style.xpm", Qt::green);
    image("control/plain.png", Qt::gray);
    const std::string home = root.toStdString();
    const std::string control = home + "/control/plain.png";
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    lumetry::testing::giveToNobody(home);
    const std::vector<std::string> made = everythingBelow(home);

    const auto readAll = [this] {
        AppIconResolver resolver({root}, entries());
        int found = 0;
        for (const char* id :
             {"org.example.Paint", "org.example.Absolute", "org.example.Vector", "org.example.OldStyle"})
            found += resolver.resolveIcon(id) ? 1 : 0;
        return found == 4 ? 0 : 1;
    };
    for (const bool asNobody : {false, true}) {
        SCOPED_TRACE(asNobody ? "as their owner" : "as root");
        if (asNobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
        age(made);
        const auto before = accessTimes(made);
        // Not on a file system mounted without access times.
        if (QFile plain(QString::fromStdString(control)); !plain.open(QIODevice::ReadOnly) || plain.read(1).isEmpty())
            FAIL() << "could not read the control file";
        if (accessTimes(made).at(control) == before.at(control))
            GTEST_SKIP() << "this file system doesn't mark files read";
        const int answer = asNobody ? lumetry::testing::asNobody(readAll) : readAll();
        ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
        EXPECT_EQ(answer, 0) << "not every icon was read";
        std::vector<std::string> marked;
        for (const auto& [path, time] : accessTimes(made))
            if (path != control && time != before.at(path)) marked.push_back(path);
        EXPECT_EQ(marked, std::vector<std::string>{});
    }
}
