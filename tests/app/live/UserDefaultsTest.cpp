#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/live/AppEnvironment.h"
#include "app/live/AppearanceController.h"
#include "app/live/UserDefaults.h"
#include "probe/AppDataFolder.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/linux/LockHolders.h"
#include "tests/support/FileMode.h"
#include "tests/support/HeldByAChild.h"

using namespace lumetry;

namespace {

void writeSettingsFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(UserDefaults, BooleanFalseStaysApartFromTextFalseAcrossAFileReload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumetry.json");
    {
        UserDefaults defaults(path);
        defaults.setValue("notify.cpu", false);
        defaults.setValue("notify.memory", QString("false"));
        defaults.setValue("notify.heat", true);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\"notify.cpu\": false")) << text.constData();
    EXPECT_TRUE(text.contains("\"notify.memory\": \"false\"")) << text.constData();

    // A fresh store in another folder reading a copy proves the types come from the file.
    const QString copy = dir.filePath("copy.json");
    ASSERT_TRUE(QFile::copy(path, copy));
    UserDefaults reread(copy);
    EXPECT_TRUE(reread.isBoolFalse("notify.cpu"));
    EXPECT_FALSE(reread.isBoolFalse("notify.memory"));
    EXPECT_FALSE(reread.isBoolFalse("notify.heat"));
    EXPECT_FALSE(reread.isBoolFalse("notify.diskSpace"));
}

// A file Lumetry can't parse is the user's own (hand-edited) settings: it is
// kept aside under a new name, never written over, and the store starts empty.
TEST(UserDefaults, ADamagedFileIsKeptAsideNotWrittenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumetry.json");
    const QByteArray damaged = "{\"appearancePreference\": \"dark\", \"feedbackAddress\": \"me@example.org\",}\n";
    writeSettingsFile(path, damaged);
    // Names a move aside could pick within the next seconds are taken already.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<QString> taken;
    for (int s = 0; s < 3; ++s) {
        taken.push_back(path + ".unreadable-" + now.addSecs(s).toString("yyyyMMdd-HHmmss"));
        writeSettingsFile(taken.back(), "older");
    }

    testing::internal::CaptureStderr();
    UserDefaults defaults(path);
    defaults.setValue("com.quillfen.Quillfen.hasLaunched", true);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(defaults.value("appearancePreference").isValid());
    EXPECT_TRUE(defaults.saves());
    for (const QString& t : taken) EXPECT_EQ(readFile(t), "older");
    const QStringList kept = QDir(dir.path()).entryList({"Lumetry.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 4) << kept.join(' ').toStdString();
    QString aside;
    for (const QString& k : kept) {
        if (readFile(dir.filePath(k)) == damaged) aside = dir.filePath(k);
    }
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_NE(said.find("kept that file as " + aside.toStdString()), std::string::npos) << said;
    EXPECT_TRUE(readFile(path).contains("hasLaunched")) << readFile(path).constData();
    EXPECT_FALSE(readFile(path).contains("feedbackAddress"));
}

// The same when the file is damaged while Lumetry runs: the next change moves it aside.
TEST(UserDefaults, AFileDamagedWhileRunningIsKeptAsideAtTheNextChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumetry.json");
    UserDefaults defaults(path);
    defaults.setValue("notify.cpu", false);
    const QByteArray edited = "{\"notify.cpu\": false, \"updateFeed\": \"https://example.org/feed\"\n";
    writeSettingsFile(path, edited);

    testing::internal::CaptureStderr();
    defaults.setValue("notify.heat", true);
    const std::string said = testing::internal::GetCapturedStderr();
    const QStringList kept = QDir(dir.path()).entryList({"Lumetry.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(kept[0])), edited);
    EXPECT_NE(said.find("kept that file as"), std::string::npos) << said;
    EXPECT_TRUE(defaults.boolValue("notify.heat", false));
}

// A pipe or a folder where the file belongs: the start must not wait for a
// writer that never comes, nothing is moved or written, and settings changed
// now last for this run.
TEST(UserDefaults, APipeOrFolderInPlaceIsLeftAloneAndNothingIsSaved)
{
    struct Case {
        const char* what;
        std::function<bool(const QByteArray&)> make;
        mode_t type;
    } cases[] = {
        {"pipe", [](const QByteArray& p) { return mkfifo(p.constData(), 0600) == 0; }, S_IFIFO},
        {"folder", [](const QByteArray& p) { return mkdir(p.constData(), 0700) == 0; }, S_IFDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("Lumetry.json");
        const QByteArray native = QFile::encodeName(path);
        ASSERT_TRUE(c.make(native));

        testing::internal::CaptureStderr();
        // Made on another thread so that a start that hangs fails the test
        // instead of stopping it: a writer then frees the open.
        auto made = std::async(std::launch::async, [&] { return std::make_unique<UserDefaults>(path); });
        if (made.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            made.wait();
            testing::internal::GetCapturedStderr();
            ADD_FAILURE() << "opening the settings waited for a writer";
            continue;
        }
        std::unique_ptr<UserDefaults> defaults = made.get();
        defaults->setValue("appearancePreference", QString("dark"));
        defaults->sync();
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_FALSE(defaults->saves());
        EXPECT_EQ(defaults->stringValue("appearancePreference"), "dark");
        EXPECT_NE(said.find("left it as it is, and changes made now won't be saved"), std::string::npos) << said;
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1);
    }
}

// The settings file, the autostart entry and the removal rules name one
// config home, whatever $XDG_CONFIG_HOME holds: the rules keep the folder
// the file is written in.
TEST(UserDefaults, TheStandardFileLiesInTheConfigHomeTheRemovalRulesKeep)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const std::string home = AppDataFolder::userHome();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {dir.path().toStdString() + "/conf", dir.path().toStdString() + "/conf"},
        {"relative/conf", home + "/.config"},
        {std::nullopt, home + "/.config"},
    };
    for (const auto& [variable, configHome] : cases) {
        if (variable)
            qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*variable));
        else
            qunsetenv("XDG_CONFIG_HOME");
        const std::string what = variable.value_or("unset");
        EXPECT_EQ(UserDefaults::standardPath().toStdString(), configHome + "/Lumetry/Lumetry.json") << what;
        EXPECT_EQ(AppEnvironment::current().configHome.toStdString(), configHome) << what;
        EXPECT_EQ(ProtectedPlaces::homesFor(home).config, configHome) << what;
    }
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

struct StoredAppearance {
    QVariant stored;
    AppearancePreference expected;
};

TEST(AppearanceController, ReadsOnlyTheExactRawValues)
{
    const StoredAppearance cases[] = {
        {QVariant(), AppearancePreference::system},
        {QString("light"), AppearancePreference::light},
        {QString("dark"), AppearancePreference::dark},
        {QString("system"), AppearancePreference::system},
        {QString("Dark"), AppearancePreference::system},
        {QString(" dark"), AppearancePreference::system},
        {true, AppearancePreference::system},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("d.json"));
        if (c.stored.isValid()) defaults.setValue(AppearanceController::key, c.stored);
        AppearanceController controller(defaults);
        EXPECT_EQ(controller.preference(), c.expected) << c.stored.toString().toStdString();
        // Nothing is written at creation: an odd stored text stays.
        EXPECT_EQ(defaults.value(AppearanceController::key), c.stored);
    }
}

TEST(AppearanceController, EveryAssignmentStoresAndNotifies)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.json"));
    defaults.setValue(AppearanceController::key, QString("Dark"));
    AppearanceController controller(defaults);
    int changes = 0;
    QObject::connect(&controller, &AppearanceController::preferenceChanged, [&] { ++changes; });

    controller.setPreference(AppearancePreference::light);
    EXPECT_EQ(defaults.value(AppearanceController::key).toString(), "light");
    controller.setPreference(AppearancePreference::light);
    EXPECT_EQ(changes, 2);

    UserDefaults reread(dir.filePath("d.json"));
    EXPECT_EQ(AppearanceController(reread).preference(), AppearancePreference::light);
}

// Qt keeps a lock file beside the settings while it writes them; whoever
// else may enter their folder may hold that lock and stall every later save.
// So the folder and the file are the user's alone, whether Lumetry makes
// them or finds them left open by a restore or by hand, whatever the umask.
TEST(UserDefaults, TheSettingsAndTheirFolderAreTheUsersAlone)
{
    struct Case {
        const char* what;
        mode_t umask;
        std::optional<mode_t> folderBefore;  // none: missing
        std::optional<mode_t> fileBefore;
    };
    const Case cases[] = {
        {"made new, umask 022", 022, std::nullopt, std::nullopt},
        {"made new, umask 000", 0, std::nullopt, std::nullopt},
        {"a folder others may enter", 022, 0755, std::nullopt},
        {"a folder its group may enter, a file it may read", 027, 0750, 0640},
        {"a file anyone may write", 0, 0700, 0666},
        {"already private", 022, 0700, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ScopedUmask mask(c.umask);
        QTemporaryDir dir;
        const QString folder = dir.filePath("config/Lumetry");
        const QString path = folder + "/Lumetry.json";
        if (c.folderBefore) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), *c.folderBefore), 0);
        }
        if (c.fileBefore) {
            writeSettingsFile(path, "{\"notify.cpu\": false}");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.fileBefore), 0);
        }
        {
            UserDefaults defaults(path);
            defaults.setValue("notify.heat", true);
            EXPECT_EQ(defaults.value("notify.heat"), QVariant(true));
        }
        EXPECT_EQ(test::modeOf(QFile::encodeName(folder).toStdString()), "0700");
        EXPECT_EQ(test::modeOf(QFile::encodeName(path).toStdString()), "0600");
        EXPECT_TRUE(readFile(path).contains("\"notify.heat\": true"));
    }
}

// Qt's lock beside the settings, left by a save that ended in a crash (the
// pid in it has ended), which another user opened while they could and
// holds: a save never waits for them. One left in a folder others could
// enter is removed as the folder is made private, and so is one someone else
// holds in a folder made private since.
TEST(UserDefaults, ALockSomeoneElseHoldsNeverStallsASave)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    struct Case {
        const char* what;
        bool privateSince;  // the folder and the lock made private after they opened it
    };
    for (const Case c : {Case{"in a folder others could enter", false}, Case{"in a folder made private since", true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString folder = dir.filePath("Lumetry");
        const QString path = folder + "/Lumetry.json";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        writeSettingsFile(path, "{\"notify.cpu\": false}");
        const QByteArray lock = QFile::encodeName(path + ".lock");
        writeSettingsFile(QFile::decodeName(lock), "2147483646\nlumetry\n\n");
        ASSERT_EQ(::chmod(lock.constData(), 0644), 0);
        std::optional<test::HeldByAChild> theirs(
            std::in_place, 65534, [&] { return test::lockForReading(lock.toStdString(), test::LockKind::flock); });
        ASSERT_TRUE(theirs->ready()) << "the other user could not lock it";
        if (c.privateSince) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
            ASSERT_EQ(::chmod(lock.constData(), 0600), 0);
        }
        auto saving = std::async(std::launch::async, [&] {
            UserDefaults defaults(path);
            defaults.setValue("notify.heat", true);
        });
        const bool ended = saving.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Let go either way, so a save still waiting ends.
        theirs.reset();
        saving.get();
        EXPECT_TRUE(ended) << "the save waited for another user's lock";
        EXPECT_TRUE(readFile(path).contains("\"notify.heat\": true")) << readFile(path).constData();
        EXPECT_TRUE(readFile(path).contains("\"notify.cpu\": false"));
    }
}

// Qt's lock beside the settings in a folder others could enter, as Lumetry
// opens them: one a program of ours holds is that program's, and stays; one
// nobody holds may have been opened by another user meanwhile, and is
// removed. In a folder that was private all along it stays.
TEST(UserDefaults, ALockInAFolderOthersCouldEnterIsRemovedOnlyWhereNoProgramOfOursHoldsIt)
{
    struct Case {
        const char* what;
        mode_t folderMode;
        bool heldByOurs;
        bool kept;
    };
    const Case cases[] = {
        {"held by ours, folder open", 0755, true, true},
        {"held by nobody, folder open", 0755, false, false},
        {"held by nobody, folder private", 0700, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.filePath("Lumetry");
        const QString path = folder + "/Lumetry.json";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        writeSettingsFile(path, "{\"notify.cpu\": false}");
        const QByteArray lock = QFile::encodeName(path + ".lock");
        std::optional<test::HeldByAChild> ours;
        if (c.heldByOurs) {
            ours.emplace(::geteuid(), [&] {
                // Kept for the child's life.
                auto* held = new QLockFile(QFile::decodeName(lock));
                return held->tryLock(0);
            });
            ASSERT_TRUE(ours->ready());
        } else {
            writeSettingsFile(QFile::decodeName(lock), "2147483646\nlumetry\n\n");
        }
        struct stat before {};
        ASSERT_EQ(::stat(lock.constData(), &before), 0);
        {
            const UserDefaults defaults(path);
        }
        struct stat after {};
        const bool same = ::stat(lock.constData(), &after) == 0 && after.st_ino == before.st_ino;
        EXPECT_EQ(same, c.kept);
        EXPECT_EQ(test::modeOf(QFile::encodeName(folder).toStdString()), "0700");
    }
}

// A lock a program of ours holds and doesn't let go of: a save waits a
// moment at most, says who holds it, and keeps the change, which the next
// save writes once it lets go.
TEST(UserDefaults, ALockOfOursThatIsntLetGoHoldsASaveBackAMomentAtMost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumetry.json");
    writeSettingsFile(path, "{\"notify.cpu\": false}");
    std::optional<test::HeldByAChild> ours(std::in_place, ::geteuid(), [&] {
        // Kept for the child's life.
        auto* held = new QLockFile(path + ".lock");
        return held->tryLock(0);
    });
    ASSERT_TRUE(ours->ready());
    UserDefaults defaults(path);
    testing::internal::CaptureStderr();
    auto saving = std::async(std::launch::async, [&] { defaults.setValue("notify.heat", true); });
    const bool ended = saving.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    const pid_t holder = ours->pid();
    const std::string program = LockHolders::programOf(holder);
    if (!ended) ours.reset();
    saving.get();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "the save waited without end";
    EXPECT_EQ(said, "Lumetry couldn't save its settings: " + (path + ".lock").toStdString() + " is locked by " +
                        program + " (pid " + std::to_string(holder) +
                        "); your changes are saved with the next one once it lets go.\n");
    EXPECT_EQ(defaults.value("notify.heat"), QVariant(true));
    EXPECT_FALSE(readFile(path).contains("notify.heat"));

    ours.reset();
    defaults.setValue("notify.memory", false);
    EXPECT_TRUE(readFile(path).contains("\"notify.heat\": true")) << readFile(path).constData();
    EXPECT_TRUE(readFile(path).contains("\"notify.memory\": false"));
    EXPECT_TRUE(readFile(path).contains("\"notify.cpu\": false"));
}
