#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/entry/LaunchChecks.h"
#include "app/live/WaitFor.h"

using namespace lumetry;

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return QString::fromUtf8(f.readAll());
}

// Services whose answers the test decides; the test notification's outcome is
// held back until `deliver` is called.
struct Fake {
    int windows = 1;
    QString notifications = "authorized";
    std::vector<QString> posted;
    std::function<void(const NotificationResult&)> pendingOutcome;

    LaunchChecks::Services services(int delayMs)
    {
        LaunchChecks::Services s;
        s.loginItemStatus = [] { return LoginItemStatus::notFound; };
        s.notificationWord = [this](std::function<void(QString)> done) { done(notifications); };
        s.visibleWindows = [this] { return windows; };
        s.post = [this](const QString& title, const QString& body, std::function<void(const NotificationResult&)> d) {
            posted.push_back(title + "|" + body);
            pendingOutcome = std::move(d);
        };
        s.delayMs = delayMs;
        return s;
    }
};

std::vector<std::string> args(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

}  // namespace

TEST(LaunchChecks, WordsAndLinesOfTheStatusFile)
{
    EXPECT_EQ(LaunchChecks::loginItemWord(LoginItemStatus::notRegistered), "notRegistered");
    EXPECT_EQ(LaunchChecks::loginItemWord(LoginItemStatus::enabled), "enabled");
    EXPECT_EQ(LaunchChecks::loginItemWord(LoginItemStatus::requiresApproval), "requiresApproval");
    EXPECT_EQ(LaunchChecks::loginItemWord(LoginItemStatus::notFound), "notFound");
    EXPECT_EQ(LaunchChecks::statusText("enabled", "authorized", 0, std::nullopt),
              "login-item: enabled\nnotifications: authorized\nwindows-visible: 0\n");
    EXPECT_EQ(LaunchChecks::statusText("notFound", "pending", 1, QString("pending")),
              "login-item: notFound\nnotifications: pending\nwindows-visible: 1\ntest-notification: pending\n");
}

TEST(LaunchChecks, WithoutAPathNothingHappens)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    for (const auto& a : {args({"lumetry"}), args({"lumetry", "--status"}), args({"lumetry", "--test-notification"})}) {
        Fake fake;
        LaunchChecks::runIfRequested(a, fake.services(10));
        spin(60);
        EXPECT_TRUE(fake.posted.empty());
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(LaunchChecks, ThreeLinesAfterTheDelayWithoutATest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("status.txt");
    Fake fake;
    fake.windows = 0;
    // The first "--status" names the file, even when a switch follows it elsewhere.
    LaunchChecks::runIfRequested(args({"lumetry", "--status", path.toUtf8().constData(), "--status", "other"}),
                                 fake.services(50));
    spin(20);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));
    EXPECT_EQ(readAll(path), "login-item: notFound\nnotifications: authorized\nwindows-visible: 0\n");
    EXPECT_TRUE(fake.posted.empty());
}

TEST(LaunchChecks, AnOutcomeBeforeTheDelayIsWrittenOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("status.txt");
    Fake fake;
    LaunchChecks::runIfRequested(args({"lumetry", "--test-notification", "--status", path.toUtf8().constData()}),
                                 fake.services(80));
    ASSERT_EQ(fake.posted.size(), 1u);
    EXPECT_EQ(fake.posted[0], "Lumetry notifications work|This is the test from the launch check.");
    fake.pendingOutcome(NotificationResult::failed("Lumetry isn't running as an app"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));
    EXPECT_EQ(
        readAll(path),
        "login-item: notFound\nnotifications: authorized\nwindows-visible: 1\ntest-notification: not delivered\n");
}

TEST(LaunchChecks, ALateOutcomeRewritesThePendingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("status.txt");
    Fake fake;
    LaunchChecks::runIfRequested(args({"lumetry", "--status", path.toUtf8().constData(), "--test-notification"}),
                                 fake.services(30));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));
    EXPECT_EQ(readAll(path),
              "login-item: notFound\nnotifications: pending\nwindows-visible: 1\ntest-notification: pending\n");
    fake.windows = 2;
    fake.pendingOutcome(NotificationResult::delivered());
    ASSERT_TRUE(waitFor([&] { return readAll(path).contains("delivered"); }));
    EXPECT_EQ(readAll(path),
              "login-item: notFound\nnotifications: authorized\nwindows-visible: 2\ntest-notification: delivered\n");
}

TEST(LaunchChecks, AFileThatCannotBeWrittenIsDroppedQuietly)
{
    QTemporaryDir dir;
    LaunchChecks::write(dir.filePath("missing/folder/status.txt"), "x\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/folder/status.txt")));
    LaunchChecks::write(dir.path(), "x\n");  // a folder at the path
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}
