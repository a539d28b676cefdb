#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "app/entry/Application.h"
#include "app/entry/SingleInstance.h"
#include "app/live/WaitFor.h"

using namespace lumetry;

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
        SingleInstance first(folder);
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        int shows = 0;
        QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shows; });

        SingleInstance second(folder);
        EXPECT_EQ(second.claim(), SingleInstance::Outcome::handedOver);
        EXPECT_TRUE(waitFor([&] { return shows == 1; }));
        SingleInstance third(folder);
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
    SingleInstance instance(dir.path());
    EXPECT_EQ(instance.claim(), SingleInstance::Outcome::primary);
}

TEST(SingleInstance, AHolderThatNeverListensIsReportedUnreachable)
{
    QTemporaryDir dir;
    QLockFile held(dir.filePath("lumetry.lock"));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance late(dir.path());
    EXPECT_EQ(late.claim(300), SingleInstance::Outcome::unreachable);
}

// A "--status" launch that finds no Lumetry running is the running one: a
// later plain launch hands over to it. Beside a running one it only reports
// and asks nothing of it; "--capture" never takes the lock.
TEST(SingleInstance, AStatusLaunchAloneRunsAsUsualAndALaterPlainLaunchHandsOverToIt)
{
    using Role = Application::Role;
    QTemporaryDir dir;
    SingleInstance status(dir.path());
    ASSERT_EQ(Application::role({"lumetry", "--status", "status.txt"}, status), Role::primary);
    int shows = 0;
    QObject::connect(&status, &SingleInstance::showRequested, [&] { ++shows; });

    SingleInstance plain(dir.path());
    EXPECT_EQ(Application::role({"lumetry"}, plain), Role::handedOver);
    EXPECT_TRUE(waitFor([&] { return shows == 1; }));
    SingleInstance report(dir.path());
    EXPECT_EQ(Application::role({"lumetry", "--status", "again.txt"}, report), Role::beside);
    spin(50);
    EXPECT_EQ(shows, 1);

    QTemporaryDir alone;
    SingleInstance capture(alone.path());
    EXPECT_EQ(Application::role({"lumetry", "--capture", "shots", "--status", "s.txt"}, capture), Role::beside);
    SingleInstance later(alone.path());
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
        SingleInstance instance(folder);
        EXPECT_EQ(instance.claim(300), SingleInstance::Outcome::refused);
        EXPECT_EQ(instance.problem(), "Lumetry can't start: the folder for its lock, " + folder +
                                          ", isn't safe to use (" + c.reason + ").");
    }
    // Nothing was made or changed through the link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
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
    SingleInstance instance(folder);
    EXPECT_EQ(instance.claim(300), SingleInstance::Outcome::refused);
    EXPECT_TRUE(instance.problem().endsWith("(it belongs to another user).")) << instance.problem().toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// Without a runtime folder, or with one that isn't safely ours, the lock goes
// to the private data folder, never to the shared temporary folder.
TEST(SingleInstance, WithoutASafeRuntimeFolderTheDataFolderHoldsTheLock)
{
    QTemporaryDir dir;
    const QString open = dir.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/Lumetry";
    for (const QByteArray& runtime : {QByteArray(), QByteArray("relative"), QFile::encodeName(open)}) {
        SCOPED_TRACE(runtime.constData());
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(SingleInstance::defaultFolder(), data);
        EXPECT_TRUE(SingleInstance::unsafeReason(data).isEmpty());
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(SingleInstance::defaultFolder(), dir.path());
    if (had)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}
