#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/entry/Application.h"
#include "app/entry/SingleInstance.h"
#include "app/live/WaitFor.h"

using namespace lumetry;

TEST(SingleInstance, TheFirstClaimRunsAndALaterOneAsksItForTheWindow)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    int shows = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shows; });

    SingleInstance second(dir.path());
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::handedOver);
    EXPECT_TRUE(waitFor([&] { return shows == 1; }));
    SingleInstance third(dir.path());
    EXPECT_EQ(third.claim(), SingleInstance::Outcome::handedOver);
    EXPECT_TRUE(waitFor([&] { return shows == 2; }));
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
