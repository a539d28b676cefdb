#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/entry/Application.h"
#include "app/entry/SingleInstance.h"
#include "app/live/WaitFor.h"
#include "probe/linux/LockHolders.h"
#include "store/HistoryFileLock.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/store/PrivateHistory.h"
#include "tests/support/HeldByAChild.h"

using namespace lumetry;

// Failures show the sentences as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Points $XDG_RUNTIME_DIR elsewhere (unset for a null value), and puts it back
// however the test ends.
class ScopedRuntimeDir {
public:
    explicit ScopedRuntimeDir(const QByteArray& path)
    {
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) previous_ = qgetenv("XDG_RUNTIME_DIR");
        set(path);
    }
    ~ScopedRuntimeDir() { previous_ ? set(*previous_) : set({}); }
    ScopedRuntimeDir(const ScopedRuntimeDir&) = delete;
    ScopedRuntimeDir& operator=(const ScopedRuntimeDir&) = delete;

    static void set(const QByteArray& path)
    {
        if (path.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", path);
    }

private:
    std::optional<QByteArray> previous_;
};

QString privateFolder(const QTemporaryDir& dir, const QString& name)
{
    const QString folder = dir.filePath(name);
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) return {};
    return folder;
}

// A plain launch, given `historyFile` when there is one.
std::vector<std::string> launch(const QString& historyFile, std::vector<std::string> more = {})
{
    std::vector<std::string> arguments{"lumetry"};
    if (!historyFile.isEmpty()) arguments.insert(arguments.end(), {"--history-db", historyFile.toStdString()});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// A later launch of user `uid` asking the socket `name` for the window, as a
// plain launch does, from a child process. It ends with 0 once the other end
// lets it go, or, when `untilLetGo` is false, once it asked; with 1 when the
// other end kept it for 10 s; with more when it couldn't ask.
pid_t askForTheWindow(const QString& name, uid_t uid, bool untilLetGo)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::signal(SIGPIPE, SIG_IGN);
    if (uid != ::geteuid() && (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)) ::_exit(2);
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name);
    if (!socket.waitForConnected(5000)) ::_exit(3);
    socket.write("show\n");
    socket.flush();
    socket.waitForBytesWritten(1000);
    if (!untilLetGo) ::_exit(0);
    const bool letGo = socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(10000);
    ::_exit(letGo ? 0 : 1);
}

// The sentence a launch shows when the Lumetry holding its lock is its own
// and didn't answer.
const QString ownDidntAnswer = "Lumetry is already running but didn't answer; try again in a moment.";

// How a launch held off by someone else's lock ends its sentence.
const QString theyLetGo = "; try again once they let go of it, or after restarting the computer.";

// The name of user `uid` in the password database.
QString userName(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

}  // namespace

// Also in a folder deeper than a local socket's path may be (107 bytes), and
// in one where the socket's own path just fits but Qt's temporary name for it
// while it sets the access rights would not: the socket must still be reached,
// not silently left unbound.
TEST(SingleInstance, TheFirstClaimRunsAndALaterOneAsksItForTheWindow)
{
    QTemporaryDir scratch;
    const qsizetype justFits = 107 - scratch.path().size() - qsizetype(sizeof("//lumetry.socket") - 1);
    ASSERT_GT(justFits, 0);
    for (const QString& folder :
         {scratch.path(), scratch.path() + "/" + QString(120, 'd'), scratch.path() + "/" + QString(justFits, 'f')}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(folder));
        SingleInstance first({folder});
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        int shows = 0;
        QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shows; });

        SingleInstance second({folder});
        EXPECT_EQ(second.claim(), SingleInstance::Outcome::handedOver);
        EXPECT_TRUE(waitFor([&] { return shows == 1; }));
        SingleInstance third({folder});
        EXPECT_EQ(third.claim(), SingleInstance::Outcome::handedOver);
        EXPECT_TRUE(waitFor([&] { return shows == 2; }));
    }
}

TEST(SingleInstance, ALockLeftByAProcessThatDiedIsTakenOver)
{
    QTemporaryDir dir;
    QFile lock(dir.filePath("lumetry.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("2147483646\nlumetry\n\n");  // a pid no process has
    lock.close();
    SingleInstance instance({dir.path()});
    EXPECT_EQ(instance.claim(), SingleInstance::Outcome::primary);
}

TEST(SingleInstance, AHolderThatNeverListensIsReportedUnreachable)
{
    QTemporaryDir dir;
    QLockFile held(dir.filePath("lumetry.lock"));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance late({dir.path()});
    EXPECT_EQ(late.claim(300), SingleInstance::Outcome::unreachable);
    EXPECT_EQ(late.problem(), ownDidntAnswer);
}

// A "--status" launch that finds no Lumetry running is the running one: a
// later plain launch hands over to it. Beside a running one it only reports
// and asks nothing of it; "--capture" never takes the lock.
TEST(SingleInstance, AStatusLaunchAloneRunsAsUsualAndALaterPlainLaunchHandsOverToIt)
{
    using Role = Application::Role;
    QTemporaryDir dir;
    SingleInstance status({dir.path()});
    ASSERT_EQ(Application::role({"lumetry", "--status", "status.txt"}, status), Role::primary);
    int shows = 0;
    QObject::connect(&status, &SingleInstance::showRequested, [&] { ++shows; });

    SingleInstance plain({dir.path()});
    EXPECT_EQ(Application::role({"lumetry"}, plain), Role::handedOver);
    EXPECT_TRUE(waitFor([&] { return shows == 1; }));
    SingleInstance report({dir.path()});
    EXPECT_EQ(Application::role({"lumetry", "--status", "again.txt"}, report), Role::beside);
    spin(50);
    EXPECT_EQ(shows, 1);

    QTemporaryDir alone;
    SingleInstance capture({alone.path()});
    EXPECT_EQ(Application::role({"lumetry", "--capture", "shots", "--status", "s.txt"}, capture), Role::beside);
    SingleInstance later({alone.path()});
    EXPECT_EQ(Application::role({"lumetry"}, later), Role::primary);
}

// Another user who makes the folder first, or a link in its place, must
// neither block the start nor get us to fill a folder of their choosing.
TEST(SingleInstance, AFolderThatIsNotSafelyOursIsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    const QString runtime = privateFolder(dir, "run");
    ASSERT_FALSE(runtime.isEmpty());
    struct Case {
        const char* name;
        std::function<bool(const QByteArray&)> make;
        QString reason;
    } cases[] = {
        {"link", [&](const QByteArray& p) { return ::symlink(QFile::encodeName(elsewhere).constData(), p) == 0; },
         "it is a link"},
        {"open to all", [](const QByteArray& p) { return ::mkdir(p, 0700) == 0 && ::chmod(p, 01777) == 0; },
         "other users may change it"},
        {"open to the group", [](const QByteArray& p) { return ::mkdir(p, 0700) == 0 && ::chmod(p, 0770) == 0; },
         "other users may change it"},
        {"a file", [](const QByteArray& p) { return ::close(::open(p, O_CREAT | O_WRONLY, 0600)) == 0; },
         "it is not a folder"},
        {"missing", [](const QByteArray&) { return true; }, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(c.name);
        ASSERT_TRUE(c.make(QFile::encodeName(folder)));
        EXPECT_EQ(SingleInstance::unsafeReason(folder), c.reason);
        // Alone, and as the data folder beside a safe runtime folder.
        for (const QStringList& folders : {QStringList{folder}, QStringList{runtime, folder}}) {
            SingleInstance instance(folders);
            EXPECT_EQ(instance.claim(300), SingleInstance::Outcome::refused);
            EXPECT_EQ(instance.problem(), "Lumetry can't start: the folder for its lock, " + folder +
                                              ", isn't safe to use (" + c.reason + ").");
        }
    }
    // Nothing was made or changed through the link, nor a lock taken beside.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(QDir(runtime).isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(elsewhere).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(SingleInstance, AFolderOfAnotherUserIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    QTemporaryDir dir;
    const QString folder = dir.filePath("theirs");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    SingleInstance instance({folder});
    EXPECT_EQ(instance.claim(300), SingleInstance::Outcome::refused);
    EXPECT_EQ(instance.problem(), "Lumetry can't start: the folder for its lock, " + folder +
                                      ", isn't safe to use (it belongs to another user); ask the computer's "
                                      "administrator to make it yours or remove it, then start Lumetry again.")
        << instance.problem().toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// The data folder always holds a lock, since it holds the history; the
// runtime folder one as well where it is safely ours, never the shared
// temporary folder.
TEST(SingleInstance, TheDataFolderAlwaysHoldsALockAndASafeRuntimeFolderOneFirst)
{
    QTemporaryDir dir;
    const lumetry::testing::ScopedDataHome dataHome(dir.filePath("data").toStdString());
    const QString data = dir.filePath("data") + "/Lumetry";
    const QString open = dir.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const ScopedRuntimeDir runtime{QByteArray()};
    for (const QByteArray& unsafe : {QByteArray(), QByteArray("relative"), QFile::encodeName(open)}) {
        SCOPED_TRACE(unsafe.constData());
        ScopedRuntimeDir::set(unsafe);
        EXPECT_EQ(SingleInstance::defaultFolders(), QStringList{data});
        EXPECT_TRUE(SingleInstance::unsafeReason(data).isEmpty());
    }
    const QString run = privateFolder(dir, "run");
    ASSERT_FALSE(run.isEmpty());
    ScopedRuntimeDir::set(QFile::encodeName(run));
    EXPECT_EQ(SingleInstance::defaultFolders(), (QStringList{run, data}));
}

// A desktop session and an ssh or cron start of the same user differ in their
// runtime folder but share the history: the later launch still hands over to
// the running one, through the data folder, and a status report beside it
// neither runs nor disturbs it. Once the running one is gone, a launch runs.
TEST(SingleInstance, LaunchesWithDifferentRuntimeFoldersMeetAtTheHistorysFolder)
{
    using Role = Application::Role;
    QTemporaryDir dir;
    const lumetry::testing::ScopedDataHome dataHome(dir.filePath("data").toStdString());
    const QString desktop = privateFolder(dir, "desktop-run"), ssh = privateFolder(dir, "ssh-run");
    ASSERT_FALSE(desktop.isEmpty() || ssh.isEmpty());
    const ScopedRuntimeDir runtime(QFile::encodeName(desktop));
    auto first = std::make_unique<SingleInstance>(SingleInstance::defaultFolders());
    ASSERT_EQ(first->claim(), SingleInstance::Outcome::primary);
    int shows = 0;
    QObject::connect(first.get(), &SingleInstance::showRequested, [&] { ++shows; });

    ScopedRuntimeDir::set(QFile::encodeName(ssh));
    SingleInstance second(SingleInstance::defaultFolders());
    EXPECT_EQ(Application::role({"lumetry"}, second), Role::handedOver);
    EXPECT_TRUE(waitFor([&] { return shows == 1; }));
    SingleInstance report(SingleInstance::defaultFolders());
    EXPECT_EQ(Application::role({"lumetry", "--status", "s.txt"}, report), Role::beside);
    spin(50);
    EXPECT_EQ(shows, 1);
    // Neither took the ssh session's lock on its way out.
    EXPECT_FALSE(QFileInfo::exists(ssh + "/lumetry.lock"));

    first.reset();
    SingleInstance later(SingleInstance::defaultFolders());
    EXPECT_EQ(later.claim(), SingleInstance::Outcome::primary);
}

// A Lumetry holding either lock keeps a later launch from running, whichever
// folder it is in, and the later one keeps none of its own meanwhile; a
// holder that never listens is reported unreachable.
TEST(SingleInstance, ALockHeldInEitherFolderKeepsALaterLaunchFromRunning)
{
    QTemporaryDir dir;
    const QString runtime = privateFolder(dir, "run"), data = privateFolder(dir, "data");
    ASSERT_FALSE(runtime.isEmpty() || data.isEmpty());
    const struct {
        QString held, free;
    } cases[] = {{runtime, data}, {data, runtime}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.toStdString());
        {
            QLockFile holder(c.held + "/lumetry.lock");
            ASSERT_TRUE(holder.tryLock(0));
            SingleInstance late({runtime, data});
            EXPECT_EQ(late.claim(300), SingleInstance::Outcome::unreachable);
            EXPECT_FALSE(late.claimIfFree());
            EXPECT_TRUE(late.problem().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(c.free + "/lumetry.lock"));
        }
        SingleInstance alone({runtime, data});
        EXPECT_EQ(alone.claim(300), SingleInstance::Outcome::primary);
    }
}

// Launches with other homes, each with a data home and a runtime folder of its
// own, meet at the history file they are given, however each spells it: the
// later one hands over to the one recording into it, a status report beside
// it neither records nor disturbs it, and once that one is gone a launch
// records. So does a launch given another home's own history, or a hard link
// of the file in another folder. Another file in the same folder is another
// history.
TEST(SingleInstance, LaunchesWithOtherHomesMeetAtTheOneHistoryFileTheyAreGiven)
{
    using Role = Application::Role;
    QTemporaryDir dir;
    const lumetry::testing::ScopedDataHome dataHome(dir.filePath("a-data").toStdString());
    const ScopedRuntimeDir runtime{QByteArray()};
    struct Home {
        QString data, run;
        void enter() const
        {
            qputenv("XDG_DATA_HOME", QFile::encodeName(data));
            ScopedRuntimeDir::set(QFile::encodeName(run));
        }
    };
    const Home a{dir.filePath("a-data"), privateFolder(dir, "a-run")};
    const Home b{dir.filePath("b-data"), privateFolder(dir, "b-run")};
    ASSERT_FALSE(a.run.isEmpty() || b.run.isEmpty());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("shared")));
    ASSERT_TRUE(QFile::link(dir.filePath("shared"), dir.filePath("shared-link")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    ASSERT_TRUE(QFile(dir.filePath("shared/linked.sqlite")).open(QIODevice::WriteOnly));
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath("shared/linked.sqlite")).constData(),
                     QFile::encodeName(dir.filePath("elsewhere/other.sqlite")).constData()),
              0);
    const struct {
        const char* name;
        QString firsts, seconds;
    } cases[] = {
        {"one file given to both", dir.filePath("shared/h.sqlite"),
         dir.filePath("shared-link/../shared-link//h.sqlite")},
        {"the first's own history", {}, a.data + "/Lumetry/history.sqlite"},
        {"a hard link", dir.filePath("shared/linked.sqlite"), dir.filePath("elsewhere/other.sqlite")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.enter();
        std::unique_ptr<SingleInstance> first = Application::singleInstance(launch(c.firsts));
        ASSERT_EQ(Application::role(launch(c.firsts), *first), Role::primary) << first->problem().toStdString();
        int shows = 0;
        QObject::connect(first.get(), &SingleInstance::showRequested, [&] { ++shows; });

        b.enter();
        std::unique_ptr<SingleInstance> second = Application::singleInstance(launch(c.seconds));
        EXPECT_EQ(Application::role(launch(c.seconds), *second), Role::handedOver);
        EXPECT_TRUE(waitFor([&] { return shows == 1; }, 10000));
        std::unique_ptr<SingleInstance> report = Application::singleInstance(launch(c.seconds, {"--status", "s.txt"}));
        EXPECT_EQ(Application::role(launch(c.seconds, {"--status", "s.txt"}), *report), Role::beside);
        spin(50);
        EXPECT_EQ(shows, 1);
        {
            const QString other = dir.filePath("shared/other.sqlite");
            std::unique_ptr<SingleInstance> beside = Application::singleInstance(launch(other));
            EXPECT_EQ(Application::role(launch(other), *beside), Role::primary);
        }

        first.reset();
        std::unique_ptr<SingleInstance> later = Application::singleInstance(launch(c.seconds));
        EXPECT_EQ(later->claim(), SingleInstance::Outcome::primary);
    }
}

// The lock beside the history, in whatever folder: held by one that never
// listens (a seeding run), the launch is unreachable and keeps none of its
// locks meanwhile; where it is no plain file of its own the launch is
// refused, and a status report too.
TEST(SingleInstance, ALockBesideTheHistoryHeldOrUnusableKeepsALaterLaunchFromRunning)
{
    QTemporaryDir dir;
    const QString runtime = privateFolder(dir, "run"), data = privateFolder(dir, "data");
    ASSERT_FALSE(runtime.isEmpty() || data.isEmpty());
    const QString file = dir.filePath("shared/h.sqlite");
    {
        HistoryFileLock seeding(file.toStdString());
        ASSERT_EQ(seeding.tryLock(), HistoryFileLock::Result::taken);
        SingleInstance late({runtime, data}, file.toStdString());
        EXPECT_EQ(late.claim(300), SingleInstance::Outcome::unreachable);
        EXPECT_EQ(late.problem(), ownDidntAnswer);
        EXPECT_FALSE(QFileInfo::exists(runtime + "/lumetry.lock"));
        EXPECT_FALSE(QFileInfo::exists(data + "/lumetry.lock"));
    }
    const QString linked = dir.filePath("shared/linked.sqlite");
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), linked));
    const QString refusal = "Lumetry can't start: its history, " + QFileInfo(dir.path()).canonicalFilePath() +
                            "/shared/linked.sqlite, can't be locked (it is a link).";
    SingleInstance refused({runtime, data}, linked.toStdString());
    EXPECT_EQ(refused.claim(300), SingleInstance::Outcome::refused);
    EXPECT_EQ(refused.problem(), refusal);
    EXPECT_EQ(Application::role({"lumetry", "--status", "s.txt"}, refused), Application::Role::refused);
    EXPECT_EQ(refused.problem(), refusal);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("elsewhere")));
    EXPECT_FALSE(QFileInfo::exists(runtime + "/lumetry.lock"));

    // Someone's file at a name beside the history is left as it is: the
    // history's socket has no name in its folder.
    QFile theirs(file + ".socket");
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly) && theirs.write("someone's") == 9);
    theirs.close();
    SingleInstance alone({runtime, data}, file.toStdString());
    EXPECT_EQ(alone.claim(300), SingleInstance::Outcome::primary);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), "someone's");
    const QString otherRun = privateFolder(dir, "other-run");
    ASSERT_FALSE(otherRun.isEmpty());
    SingleInstance again({otherRun}, file.toStdString());
    EXPECT_EQ(again.claim(300), SingleInstance::Outcome::handedOver);
}

// The file bound at a second place, as another mount table sees it: a launch
// given that name hands over to the one recording into the file.
TEST(SingleInstance, ALaunchGivenABindOfTheHistoryHandsOverToItsRecorder)
{
    QTemporaryDir dir;
    const QString first = privateFolder(dir, "first-run"), second = privateFolder(dir, "second-run");
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    const QString file = dir.filePath("shared/h.sqlite");
    const QString bound = dir.filePath("elsewhere/bound.sqlite");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    ASSERT_TRUE(QFile(bound).open(QIODevice::WriteOnly));
    SingleInstance recording({first}, file.toStdString());
    ASSERT_EQ(recording.claim(), SingleInstance::Outcome::primary) << recording.problem().toStdString();
    int shows = 0;
    QObject::connect(&recording, &SingleInstance::showRequested, [&] { ++shows; });
    const int outcome = lumetry::testing::withBindMounts({{file.toStdString(), bound.toStdString()}}, [&] {
        SingleInstance later({second}, bound.toStdString());
        return int(later.claim());
    });
    if (outcome == -1) GTEST_SKIP() << "mounting is not allowed here";
    EXPECT_EQ(outcome, int(SingleInstance::Outcome::handedOver));
    EXPECT_TRUE(waitFor([&] { return shows == 1; }, 10000));
}

// A history file of another user is never locked, and a socket that answers
// for our history from another user is never handed over to: the launch says
// so in one line and keeps none of its locks.
TEST(SingleInstance, AHistoryOrASocketOfAnotherUserIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    QTemporaryDir dir;
    const QString runtime = privateFolder(dir, "run"), data = privateFolder(dir, "data");
    ASSERT_FALSE(runtime.isEmpty() || data.isEmpty());
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString theirs = dir.filePath("theirs.sqlite");
    ASSERT_TRUE(QFile(theirs).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    SingleInstance onTheirs({runtime, data}, theirs.toStdString());
    EXPECT_EQ(onTheirs.claim(300), SingleInstance::Outcome::refused);
    EXPECT_EQ(onTheirs.problem(), "Lumetry can't start: its history, " + real +
                                      "/theirs.sqlite, can't be locked (it belongs to another user).");

    // Ours, held by one that doesn't listen, while another user listens at its socket's name.
    const QString ours = dir.filePath("ours.sqlite");
    HistoryFileLock held(ours.toStdString());
    ASSERT_EQ(held.tryLock(), HistoryFileLock::Result::taken);
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        QLocalServer squatter;
        squatter.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (!squatter.listen(SingleInstance::historySocketName(held.identity()))) ::_exit(2);
        if (::write(ready[1], "r", 1) != 1) ::_exit(3);
        pollfd end{done[0], POLLIN, 0};
        ::poll(&end, 1, 60000);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    pollfd listening{ready[0], POLLIN, 0};
    char byte = 0;
    const bool squatting = ::poll(&listening, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
    SingleInstance onOurs({runtime, data}, ours.toStdString());
    const SingleInstance::Outcome outcome = onOurs.claim(3000);
    ::close(done[1]);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(squatting) << "the other user's listener did not start";
    EXPECT_EQ(outcome, SingleInstance::Outcome::refused);
    EXPECT_EQ(onOurs.problem(),
              "Lumetry can't start: the socket for its history, " + real + "/ours.sqlite, belongs to another user.");
    EXPECT_FALSE(QFileInfo::exists(runtime + "/lumetry.lock"));
    EXPECT_FALSE(QFileInfo::exists(data + "/lumetry.lock"));
}

// History tells which apps ran and when: a history of ours that others could
// read, with the log and index an earlier run left beside it, is made private
// when a launch opens it.
TEST(SingleInstance, AHistoryOthersCanReadIsMadePrivateWhenALaunchOpensIt)
{
    QTemporaryDir dir;
    const QString runtime = privateFolder(dir, "run"), data = privateFolder(dir, "data");
    ASSERT_FALSE(runtime.isEmpty() || data.isEmpty());
    const QString file = dir.filePath("shared/h.sqlite");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("shared")));
    ASSERT_TRUE(test::leaveHistoryReadableByAll(file.toStdString()));
    SingleInstance opening({runtime, data}, file.toStdString());
    ASSERT_EQ(Application::role(launch(file), opening), Application::Role::primary) << opening.problem().toStdString();
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(test::modeOf(file.toStdString() + suffix), "0600") << suffix;
}

// Anyone may reach a name in the abstract namespace: a later launch of
// another user that asks the running Lumetry for its window is let go
// unheard, where the same asked by this user shows it.
TEST(SingleInstance, AWindowAskedForByAnotherUserIsNotShown)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    QTemporaryDir dir;
    const QString runtime = privateFolder(dir, "run"), data = privateFolder(dir, "data");
    ASSERT_FALSE(runtime.isEmpty() || data.isEmpty());
    const QString file = dir.filePath("h.sqlite");
    SingleInstance running({runtime, data}, file.toStdString());
    ASSERT_EQ(running.claim(), SingleInstance::Outcome::primary) << running.problem().toStdString();
    int shows = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++shows; });
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    const QString name = SingleInstance::historySocketName({st.st_dev, st.st_ino});

    // Its answer, the events of this process run meanwhile.
    const auto answer = [](pid_t pid) {
        if (pid < 0) return -1;
        int status = 0;
        const bool ended = waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30000);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(answer(askForTheWindow(name, 65534, true)), 0) << "let go at once";
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(answer(askForTheWindow(name, ::geteuid(), false)), 0);
    EXPECT_TRUE(waitFor([&] { return shows == 1; }, 10000));
}

// Whoever may open the lock file may hold it: it is made for its owner
// alone, whatever the umask, and one left by a Lumetry that ended, in a
// folder others may enter, is made private when a launch takes it. Another
// user can't open it afterwards.
TEST(SingleInstance, ALockFileIsItsOwnersAloneHoweverItWasLeft)
{
    const struct {
        const char* name;
        mode_t mask;
        std::optional<mode_t> left;
    } cases[] = {
        {"new, umask 022", 022, std::nullopt},     {"new, umask 000", 0, std::nullopt},
        {"left readable by all", 022, 0644},       {"left writable by all", 0, 0666},
        {"left readable by the group", 027, 0640}, {"left readable by others alone", 022, 0604},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const std::string lock = dir.filePath("lumetry.lock").toStdString();
        if (c.left) {
            QFile left(QString::fromStdString(lock));
            ASSERT_TRUE(left.open(QIODevice::WriteOnly) && left.write("2147483646\nlumetry\n\n") > 0);
            left.close();
            ASSERT_EQ(::chmod(lock.c_str(), *c.left), 0);
        }
        const test::ScopedUmask masked(c.mask);
        SingleInstance instance({dir.path()});
        ASSERT_EQ(instance.claim(300), SingleInstance::Outcome::primary) << instance.problem().toStdString();
        EXPECT_EQ(test::modeOf(lock), "0600");
        if (::geteuid() == 0) {
            EXPECT_EQ(lumetry::testing::asNobody([&] { return ::open(lock.c_str(), O_RDONLY) < 0 ? 1 : 0; }), 1);
        }
    }
}

// The data folder as a restore or a hand leaves it, open to others, with a
// lock file a Lumetry that ended left there: the launch makes both private.
TEST(SingleInstance, ADataFolderOthersMayEnterIsMadePrivateWhenALaunchOpensIt)
{
    QTemporaryDir dir;
    const lumetry::testing::ScopedDataHome dataHome(dir.filePath("data").toStdString());
    const ScopedRuntimeDir runtime{QByteArray()};
    const QString data = dir.filePath("data/Lumetry");
    ASSERT_TRUE(QDir().mkpath(data));
    QFile left(data + "/lumetry.lock");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly) && left.write("2147483646\nlumetry\n\n") > 0);
    left.close();
    ASSERT_EQ(::chmod(QFile::encodeName(left.fileName()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    SingleInstance instance(SingleInstance::defaultFolders());
    ASSERT_EQ(instance.claim(300), SingleInstance::Outcome::primary) << instance.problem().toStdString();
    EXPECT_EQ(test::modeOf(data.toStdString()), "0700");
    EXPECT_EQ(test::modeOf(left.fileName().toStdString()), "0600");
}

// A lock file another user owns in a folder of ours is never taken, emptied,
// removed or changed: the launch says whose it is, and keeps no lock.
TEST(SingleInstance, ALockFileOfAnotherUserIsRefusedAndLeftAsItIs)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    for (const mode_t mode : {mode_t(0666), mode_t(0644), mode_t(0600)}) {
        SCOPED_TRACE(std::to_string(mode));
        QTemporaryDir dir;
        const QString runtime = privateFolder(dir, "run"), data = privateFolder(dir, "data");
        ASSERT_FALSE(runtime.isEmpty() || data.isEmpty());
        const QString theirs = data + "/lumetry.lock";
        QFile file(theirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("2147483646\nlumetry\n\n") > 0);
        file.close();
        const QByteArray path = QFile::encodeName(theirs);
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.constData(), &before), 0);

        SingleInstance instance({runtime, data});
        EXPECT_EQ(instance.claim(300), SingleInstance::Outcome::refused);
        EXPECT_EQ(instance.problem(),
                  "Lumetry can't start: its lock file, " + theirs + ", can't be locked (it belongs to another user).");
        struct stat after {};
        ASSERT_EQ(::stat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, 65534u);
        EXPECT_EQ(after.st_mode, before.st_mode);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "2147483646\nlumetry\n\n");
        file.close();
        EXPECT_FALSE(QFileInfo::exists(runtime + "/lumetry.lock"));
    }
}

// A lock of ours that another user opened while others could read it, and
// holds: the launch names the file and the user, never "already running".
// The lock file in the data folder, and the history, whichever lock they
// hold on it.
TEST(SingleInstance, ALockAnotherUserHoldsIsNamedWithTheirName)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const struct {
        const char* name;
        bool history;
        test::LockKind kind;
    } cases[] = {
        {"the lock file", false, test::LockKind::flock},
        {"the history, a process's lock", true, test::LockKind::process},
        {"the history, an open file description's lock", true, test::LockKind::description},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString runtime = privateFolder(dir, "run"), data = dir.filePath("data");
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
        const QString history = data + "/history.sqlite";
        ASSERT_TRUE(test::leaveHistoryReadableByAll(history.toStdString()));
        QFile left(data + "/lumetry.lock");
        ASSERT_TRUE(left.open(QIODevice::WriteOnly) && left.write("2147483646\nlumetry\n\n") > 0);
        left.close();
        ASSERT_EQ(::chmod(QFile::encodeName(left.fileName()).constData(), 0644), 0);
        const QString locked = c.history ? QFileInfo(history).canonicalFilePath() : left.fileName();

        const test::HeldByAChild theirs(65534, [&] { return test::lockForReading(locked.toStdString(), c.kind); });
        ASSERT_TRUE(theirs.ready()) << "the other user could not lock it";
        SingleInstance late({runtime, data}, history.toStdString());
        EXPECT_EQ(late.claim(300), SingleInstance::Outcome::unreachable);
        EXPECT_EQ(late.problem(),
                  "Lumetry can't start: " + locked + " is locked by another user, " + userName(65534) + theyLetGo);
    }
}

// The same for a user who isn't root and may not look into another user's
// descriptors: the lock of an open file description, which /proc ties to no
// process and no process of theirs holds, is said to be someone else's too,
// never a program that didn't answer. Where /proc hides other users'
// processes (hidepid=2), a process's lock is a program Lumetry can't see,
// which waiting for never frees: the launch says what does.
TEST(SingleInstance, ALockNoProcessOfOursHoldsIsSomeoneElsesAlsoWithoutRoot)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    // A user of no name, not root, launches; "nobody" holds the lock.
    constexpr uid_t launcher = 4321;
    const auto unseen = [](pid_t pid) {
        return " is locked by a program Lumetry can't see (pid " + QString::number(pid) +
               "), which may belong to another user; ask the computer's administrator to end it, or try again after "
               "logging out and back in or restarting the computer.";
    };
    const struct {
        test::LockKind kind;
        bool othersHidden;
        std::function<QString(pid_t)> words;
    } cases[] = {
        {test::LockKind::process, false,
         [](pid_t) { return " is locked by another user, " + userName(65534) + theyLetGo; }},
        {test::LockKind::description, false, [](pid_t) { return " is locked by another user" + theyLetGo; }},
        {test::LockKind::process, true, unseen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words(0).toStdString());
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString runtime = privateFolder(dir, "run"), data = dir.filePath("data");
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
        const QString history = data + "/history.sqlite";
        ASSERT_TRUE(test::leaveHistoryReadableByAll(history.toStdString()));
        for (const QString& path : {runtime, data, history, history + "-wal", history + "-shm"})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), launcher, launcher), 0);
        const test::HeldByAChild theirs(65534, [&] { return test::lockForReading(history.toStdString(), c.kind); });
        ASSERT_TRUE(theirs.ready()) << "the other user could not lock it";

        int said[2];
        ASSERT_EQ(::pipe(said), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(said[0]);
            // A /proc of its own that shows no other user's processes.
            if (c.othersHidden &&
                (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("proc", "/proc", "proc", 0, "hidepid=2") != 0))
                ::_exit(3);
            if (::setresgid(launcher, launcher, launcher) != 0 || ::setresuid(launcher, launcher, launcher) != 0)
                ::_exit(2);
            SingleInstance late({runtime, data}, history.toStdString());
            const bool unreachable = late.claim(300) == SingleInstance::Outcome::unreachable;
            const QByteArray problem = late.problem().toUtf8();
            const bool written = ::write(said[1], problem.constData(), size_t(problem.size())) == problem.size();
            ::_exit(unreachable && written ? 0 : 1);
        }
        ::close(said[1]);
        const std::optional<int> status = lumetry::testing::reapWithin(pid, std::chrono::seconds(20));
        QByteArray problem(4096, 0);
        const ssize_t size = ::read(said[0], problem.data(), size_t(problem.size()));
        ::close(said[0]);
        problem.resize(std::max<ssize_t>(size, 0));
        if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 3) GTEST_SKIP() << "no /proc of its own here";
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << problem.constData();
        EXPECT_EQ(QString::fromUtf8(problem),
                  "Lumetry can't start: " + QFileInfo(history).canonicalFilePath() + c.words(theirs.pid()))
            << problem.constData();
    }
}

// A Lumetry of ours that holds the history and doesn't answer, while the
// user reads the history with another program: SQLite's own locks on it lie
// elsewhere than the history's one byte, so they hold nothing, and Lumetry
// is said to be running.
TEST(SingleInstance, ALockBesideTheHistorysOwnDoesntNameItsHolder)
{
    QTemporaryDir dir;
    const QString runtime = privateFolder(dir, "run"), data = privateFolder(dir, "data");
    const std::string history = (data + "/history.sqlite").toStdString();
    const test::HeldByAChild ours(::geteuid(), [&] {
        // Kept for the child's life.
        auto* lock = new HistoryFileLock(history);
        return lock->tryLock() == HistoryFileLock::Result::taken;
    });
    ASSERT_TRUE(ours.ready());
    // A reader's shared lock, where SQLite takes it, held by sleep(1).
    const test::HeldByAChild reader(
        ::geteuid(),
        [&] {
            const int fd = ::open(history.c_str(), O_RDONLY);
            struct flock shared {};
            shared.l_type = F_RDLCK;
            shared.l_whence = SEEK_SET;
            shared.l_start = 1073741824 + 2;
            shared.l_len = 510;
            return fd >= 0 && ::fcntl(fd, F_SETLK, &shared) == 0;
        },
        true);
    ASSERT_TRUE(reader.ready());
    SingleInstance late({runtime, data}, history);
    // Until the child runs sleep, it is this program.
    ASSERT_TRUE(waitFor([&] { return LockHolders::programOf(reader.pid()) == "sleep"; }, 10000));
    EXPECT_EQ(late.claim(300), SingleInstance::Outcome::unreachable);
    EXPECT_EQ(late.problem(), ownDidntAnswer);
}

// Held by a program of this user that isn't Lumetry: the file is named, and
// Lumetry isn't said to be running.
TEST(SingleInstance, ALockAnotherProgramHoldsIsNamed)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("lumetry.lock");
    ASSERT_TRUE(QFile(lock).open(QIODevice::WriteOnly));
    const test::HeldByAChild sleeping(
        ::geteuid(), [&] { return test::lockForReading(lock.toStdString(), test::LockKind::flock); }, true);
    ASSERT_TRUE(sleeping.ready());
    SingleInstance late({dir.path()});
    // Until the child runs sleep, it is this program.
    EXPECT_TRUE(waitFor(
        [&] { return late.claim(100) == SingleInstance::Outcome::unreachable && late.problem() != ownDidntAnswer; },
        10000));
    EXPECT_EQ(late.problem(),
              "Lumetry can't start: " + lock + " is locked by a program that didn't answer; try again in a moment.");
}
