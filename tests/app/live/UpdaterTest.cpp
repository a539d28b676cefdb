/*
 * Drives the Updater against an HTTP feed on this machine, with time moved by hand. A check sends
 * a request and gets its answer through the event loop, so tests wait for canCheck() to turn true
 * again and compare the states published on the way. On a ManualClock the time-outs, the first
 * look and the hourly beat happen only when a test runs them, and the tests of the daily schedule
 * supply the current time as well. Settings live in a file in a temporary folder, where one
 * Updater finds what an earlier one stored.
 */
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ManualClock.h"
#include "WaitFor.h"
#include "app/live/Updater.h"
#include "app/live/UserDefaults.h"

using namespace lumetry;

namespace {

// A feed on 127.0.0.1 that answers every request with one fixed response,
// or never answers at all.
class LoopbackFeed : public QObject {
public:
    QByteArray response;
    bool silent = false;
    int received = 0;  // requests that came in, answered or not
    int requests = 0;  // requests answered

    LoopbackFeed()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // Takes every waiting connection, until null says none is left. The sockets are the
            // server's children and go with it.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                sockets.push_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    buffer += socket->readAll();
                    // A request can arrive in pieces; the blank line ends its head, and a GET has
                    // nothing after it. All connections share the buffer, so requests have to come
                    // one at a time.
                    if (!buffer.contains("\r\n\r\n")) return;
                    ++received;
                    buffer.clear();
                    if (silent) return;
                    ++requests;
                    buffer.clear();
                    socket->write(response);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/feed.json").arg(server.serverPort())); }

    static QByteArray http(const QByteArray& status, const QByteArray& body)
    {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QTcpServer server;
    std::vector<QTcpSocket*> sockets;
    QByteArray buffer;
};

// Takes links in the desktop's place. QDesktopServices finds the slot by the name given to
// setUrlHandler, so renaming it means changing that text too.
class Opened : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

class UpdaterCheck : public ::testing::Test {
protected:
    // Gives a started updater that counts as installed at version 1.4. Its time-out, 5000 ms,
    // waits on the fixture's clock as a call of 5.0 seconds, beside the first look that start()
    // queues.
    std::unique_ptr<Updater> makeUpdater(const QUrl& feedUrl)
    {
        auto updater = std::make_unique<Updater>(
            Updater::Options{
                .feed = feedUrl, .currentVersion = "1.4", .installed = true, .timeoutMs = 5000, .clock = clock},
            defaults);
        updater->start();
        return updater;
    }

    // Runs one check and returns every state it published.
    std::vector<UpdateState> check(Updater& updater)
    {
        std::vector<UpdateState> states;
        const auto seen =
            QObject::connect(&updater, &Updater::stateChanged, [&] { states.push_back(updater.state()); });
        updater.checkNow();
        waitFor([&] { return updater.canCheck(); }, 10000);
        // The lambda writes to a local list, so it has to be cut off before this returns; the
        // updater lives on.
        QObject::disconnect(seen);
        return states;
    }

    // The pending time-out of the check in flight: the single call of 5 seconds.
    bool runTimeout()
    {
        // Searched from the front, so with two checks' time-outs queued the older runs first; the
        // first look, at 60 seconds, is passed over.
        for (std::size_t i = 0; i < clock->pending.size(); ++i) {
            if (clock->pending[i].seconds != 5.0) continue;
            auto due = std::move(clock->pending[i].tick);
            clock->pending.erase(clock->pending.begin() + static_cast<std::ptrdiff_t>(i));
            due();
            return true;
        }
        return false;
    }

    QTemporaryDir dir;
    // Declared after dir because it is built from it; destroyed first, it never outlives its
    // folder.
    UserDefaults defaults{dir.filePath("d.json")};
    LoopbackFeed feed;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
};

}  // namespace

TEST_F(UpdaterCheck, ANewerVersionIsOfferedWithItsNotesAsPlainText)
{
    feed.response = LoopbackFeed::http(
        "200 OK",
        R"({"version": "1.10", "notes": "<h1>New</h1>\n<p>Faster &amp; calmer</p>\n", "page": "https://example.org/r/1.10"})");
    auto updater = makeUpdater(feed.url());
    const auto states = check(*updater);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], UpdateState::checking());
    // 1.10 beats 1.4 because 10 is more than 4, though as text it sorts first. In the notes the
    // tags and the outer line break go, the inner break stays and the entity isn't decoded.
    EXPECT_EQ(states[1], UpdateState::available("1.10", QString("New\nFaster &amp; calmer")));

    Opened opened;
    QDesktopServices::setUrlHandler("https", &opened, "open");
    updater->install();
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0], QUrl("https://example.org/r/1.10"));
}

TEST_F(UpdaterCheck, TheSameOrAnOlderVersionIsUpToDate)
{
    // 1.4.0 equals 1.4, the missing part counting as 0, and 1.3.9 is older since 3 against 4
    // decides before the 9 counts.
    for (const char* version : {"1.4", "1.4.0", "1.3.9"}) {
        feed.response = LoopbackFeed::http("200 OK", QByteArray(R"({"version": ")") + version + R"("})");
        auto updater = makeUpdater(feed.url());
        const auto states = check(*updater);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), UpdateState::upToDate()) << version;
    }
}

TEST_F(UpdaterCheck, AnUnusableAnswerIsAFailure)
{
    // In turn an error status, a body that isn't JSON, a version that is no number, notes that are
    // no text, and 307,200 bytes of spaces. A newer version doesn't save the fourth: notes of the
    // wrong type spoil the whole answer.
    const QByteArray answers[] = {
        LoopbackFeed::http("404 Not Found", "{}"),
        LoopbackFeed::http("200 OK", "not json"),
        LoopbackFeed::http("200 OK", R"({"version": "two"})"),
        LoopbackFeed::http("200 OK", R"({"version": "2.0", "notes": 5})"),
        LoopbackFeed::http("200 OK", QByteArray(300 * 1024, ' ')),
    };
    for (const QByteArray& answer : answers) {
        feed.response = answer;
        auto updater = makeUpdater(feed.url());
        const auto states = check(*updater);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), UpdateState::failed("Couldn't reach 127.0.0.1")) << answer.left(40).constData();
    }
}

TEST_F(UpdaterCheck, ASilentServerEndsInAFailureAtTheTimeout)
{
    feed.silent = true;
    auto updater = makeUpdater(feed.url());
    std::vector<UpdateState> states;
    QObject::connect(updater.get(), &Updater::stateChanged, [&] { states.push_back(updater->state()); });
    updater->checkNow();
    ASSERT_TRUE(waitFor([&] { return feed.received == 1; }, 10000));
    // The server has the request and says nothing: the check waits for its time-out.
    EXPECT_FALSE(updater->canCheck());
    EXPECT_EQ(states, std::vector<UpdateState>{UpdateState::checking()});
    ASSERT_TRUE(runTimeout());
    ASSERT_TRUE(waitFor([&] { return updater->canCheck(); }, 10000));
    EXPECT_EQ(states,
              (std::vector<UpdateState>{UpdateState::checking(), UpdateState::failed("Couldn't reach 127.0.0.1")}));
}

TEST_F(UpdaterCheck, TheTimeOutOfAFinishedCheckLeavesTheNextOneAlone)
{
    feed.response = LoopbackFeed::http("200 OK", R"({"version": "1.4"})");
    auto updater = makeUpdater(feed.url());
    // This check ends well, yet its time-out stays queued on the clock; that leftover is what the
    // test is about.
    ASSERT_FALSE(check(*updater).empty());
    EXPECT_EQ(updater->state(), UpdateState::upToDate());

    feed.silent = true;
    updater->checkNow();
    ASSERT_TRUE(waitFor([&] { return feed.received == 2; }, 10000));
    ASSERT_TRUE(runTimeout());  // the first check's
    // Gives a request wrongly aborted by the old time-out the chance to report it before the state
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(updater->state(), UpdateState::checking());
    ASSERT_TRUE(runTimeout());  // its own
    ASSERT_TRUE(waitFor([&] { return updater->canCheck(); }, 10000));
    EXPECT_EQ(updater->state(), UpdateState::failed("Couldn't reach 127.0.0.1"));
}

TEST_F(UpdaterCheck, NothingUnsafeIsFetched)
{
    // Plain HTTP to another machine never leaves this one.
    auto updater = makeUpdater(QUrl("http://example.org/feed.json"));
    const auto states = check(*updater);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), UpdateState::failed("Couldn't reach example.org"));

    EXPECT_TRUE(Updater::isAllowedURL(QUrl("https://example.org/f")));
    EXPECT_TRUE(Updater::isAllowedURL(QUrl("http://localhost:8080/f")));
    EXPECT_TRUE(Updater::isAllowedURL(QUrl("http://[::1]:8080/f")));
    EXPECT_FALSE(Updater::isAllowedURL(QUrl("http://10.0.0.1/f")));
    EXPECT_FALSE(Updater::isAllowedURL(QUrl("ftp://example.org/f")));
    EXPECT_FALSE(Updater::isAllowedURL(QUrl("file:///etc/passwd")));
}

TEST_F(UpdaterCheck, AReleasePageThatIsNotHTTPSIsNeverOpened)
{
    feed.response = LoopbackFeed::http("200 OK", R"({"version": "2.0", "page": "file:///tmp/installer.sh"})");
    auto updater = makeUpdater(feed.url());
    const auto states = check(*updater);
    ASSERT_FALSE(states.empty());
    // The page alone is dropped and the update still offered, unlike notes of the wrong type,
    // which fail the check.
    EXPECT_EQ(states.back(), UpdateState::available("2.0", std::nullopt));
    Opened opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    updater->install();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(opened.urls.empty());
}

TEST_F(UpdaterCheck, ABuildTreeBinaryNeverChecks)
{
    Updater updater({.feed = feed.url(), .currentVersion = "", .installed = false}, defaults);
    updater.start();
    EXPECT_FALSE(updater.started());
    EXPECT_EQ(updater.currentVersion(), "0");
    updater.checkNow();
    // Gives a request time to arrive; without it the count of 0 would prove nothing.
    spin(100);
    EXPECT_EQ(updater.state(), UpdateState::idle());
    EXPECT_EQ(feed.requests, 0);

    EXPECT_FALSE(updater.checksAtAll());
}

// The daily choice is the user's, kept between runs whether or not this copy
// checks or has started yet; an installed copy starts with it.
TEST_F(UpdaterCheck, TheDailyChoiceIsKeptBetweenRuns)
{
    for (bool installed : {false, true}) {
        // Each round ends with true stored, which the next would otherwise read instead of the
        // default.
        defaults.remove(Updater::checksDailyKey);
        {
            // Never started, and gone before the next one is made, so the choice can pass only
            // through the defaults.
            Updater first({.feed = feed.url(), .currentVersion = "1.4", .installed = installed}, defaults);
            EXPECT_TRUE(first.checksDaily());
            first.setChecksDaily(false);
        }
        auto schedule = std::make_shared<test::ManualClock>();
        Updater next({.feed = feed.url(), .currentVersion = "1.4", .installed = true, .clock = schedule}, defaults);
        EXPECT_FALSE(next.checksDaily()) << installed;
        next.start();
        EXPECT_FALSE(next.checksDaily()) << installed;
        EXPECT_EQ(schedule->period, 0.0) << installed;  // no hourly look
        next.setChecksDaily(true);
        EXPECT_EQ(defaults.value(Updater::checksDailyKey), QVariant(true));
        EXPECT_EQ(schedule->period, 3600.0);
    }
}

// The first look, a minute after start, checks when the last check is a day
// old by the time the updater is given, or lies ahead of it.
TEST_F(UpdaterCheck, TheDailyCheckRunsOnlyWhenADayHasPassed)
{
    feed.response = LoopbackFeed::http("200 OK", R"({"version": "1.4"})");
    const double now = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    struct Case {
        QVariant lastCheck;
        bool checksDaily;
        int requests;
    };
    // A day is 86400 seconds: exactly that age is due, 86399 is not. A time ahead of now is due as
    // well, or a clock set back would hold checks off until it caught up. With the daily choice
    // off, even a missing last check starts nothing.
    const Case cases[] = {
        {QVariant(), true, 1},  {now - 2 * 86400, true, 1}, {now - 86400, true, 1},
        {now - 86399, true, 0}, {now - 600, true, 0},       {now + 86400, true, 1},  // a clock set back
        {QVariant(), false, 0},
    };
    for (const Case& c : cases) {
        feed.requests = 0;
        if (c.lastCheck.isValid())
            defaults.setValue(Updater::lastCheckKey, c.lastCheck);
        else
            defaults.remove(Updater::lastCheckKey);
        defaults.setValue(Updater::checksDailyKey, c.checksDaily);
        auto schedule = std::make_shared<test::ManualClock>();
        Updater updater({.feed = feed.url(),
                         .currentVersion = "1.4",
                         .installed = true,
                         .clock = schedule,
                         .now = [now] { return Date{now}; }},
                        defaults);
        std::vector<UpdateState> states;
        QObject::connect(&updater, &Updater::stateChanged, [&] { states.push_back(updater.state()); });
        updater.start();
        EXPECT_EQ(schedule->period, c.checksDaily ? 3600.0 : 0.0);
        // The look is queued even with the daily choice off; whether to check is decided when it
        // runs.
        ASSERT_EQ(schedule->pending.size(), 1u);
        EXPECT_EQ(schedule->pending[0].seconds, 60.0);
        ASSERT_TRUE(schedule->runFirstPending());
        // Read before the event loop turns, so a check just started can't have ended yet.
        EXPECT_EQ(!updater.canCheck(), c.requests > 0) << c.lastCheck.toDouble();
        ASSERT_TRUE(waitFor([&] { return updater.canCheck(); }, 10000));
        EXPECT_EQ(feed.requests, c.requests) << c.lastCheck.toDouble();
        if (c.requests > 0) {
            // A scheduled check shows its outcome but never "checking".
            EXPECT_EQ(states, std::vector<UpdateState>{UpdateState::upToDate()});
            EXPECT_EQ(defaults.value(Updater::lastCheckKey).toDouble(), now);
        } else {
            EXPECT_EQ(defaults.value(Updater::lastCheckKey), c.lastCheck);
        }
    }
}

// The hourly looks find the last check fresh for a day after it, then check
// once: the day is measured on the time the updater is given.
TEST_F(UpdaterCheck, HourlyLooksCheckAgainADayAfterTheLastCheck)
{
    feed.response = LoopbackFeed::http("200 OK", R"({"version": "1.4"})");
    const double start = 1'700'000'000;
    double now = start;
    defaults.remove(Updater::lastCheckKey);
    defaults.setValue(Updater::checksDailyKey, true);
    auto schedule = std::make_shared<test::ManualClock>();
    Updater updater({.feed = feed.url(),
                     .currentVersion = "1.4",
                     .installed = true,
                     .clock = schedule,
                     .now = [&now] { return Date{now}; }},
                    defaults);
    updater.start();
    now = start + 60;
    ASSERT_TRUE(schedule->runFirstPending());
    ASSERT_TRUE(waitFor([&] { return updater.canCheck(); }, 10000));
    EXPECT_EQ(feed.requests, 1);
    EXPECT_EQ(defaults.value(Updater::lastCheckKey).toDouble(), start + 60);

    for (int hour = 1; hour <= 24; ++hour) {
        // At hour 24 the last check, made at 60 seconds, is 86400 - 60 = 86340 seconds old, still
        // short of a day.
        now = start + hour * 3600;
        ASSERT_TRUE(schedule->beat());
        EXPECT_TRUE(updater.canCheck()) << hour;  // no check started
    }
    EXPECT_EQ(feed.requests, 1);
    // Now its age is exactly 86400, which is enough.
    now = start + 60 + 86400;
    ASSERT_TRUE(schedule->beat());
    ASSERT_TRUE(waitFor([&] { return updater.canCheck(); }, 10000));
    EXPECT_EQ(feed.requests, 2);
    EXPECT_EQ(defaults.value(Updater::lastCheckKey).toDouble(), start + 60 + 86400);
}

TEST(Updater, TheFeedIsASettingWithABuiltInDefault)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.json"));
    // A stored value has to be text: 42 would convert to the text 42, but falls back to the
    // default.
    const std::pair<QVariant, QUrl> cases[] = {
        {QVariant(), QUrl(Updater::defaultFeed)},
        {QString("https://example.org/lumetry/feed.json"), QUrl("https://example.org/lumetry/feed.json")},
        {QString(""), QUrl(Updater::defaultFeed)},
        {42, QUrl(Updater::defaultFeed)},
    };
    for (const auto& [stored, expected] : cases) {
        if (stored.isValid())
            defaults.setValue(Updater::feedKey, stored);
        else
            defaults.remove(Updater::feedKey);
        EXPECT_EQ(Updater::feedURL(defaults), expected) << stored.toString().toStdString();
    }
}

TEST(Updater, PlainTextDropsTagsAndTrims)
{
    // Dropped tags leave nothing in their place, so the line breaks are those of the text itself:
    // what remains is One and Two on two lines with blanks around, which trimming takes off.
    EXPECT_EQ(Updater::plain("  <ul>\n<li>One</li>\n<li>Two &lt;3</li>\n</ul>  "), "One\nTwo &lt;3");
    EXPECT_EQ(Updater::plain("<br/><hr>"), "");
}

TEST(Updater, VersionsCompareNumerically)
{
    // The answer is the sign of the first against the second: 10 is more than 9 as a number,
    // though not as text.
    EXPECT_EQ(Updater::compareVersions("1.10", "1.9"), 1);
    EXPECT_EQ(Updater::compareVersions("1.4", "1.4.0"), 0);
    EXPECT_EQ(Updater::compareVersions("0.9", "1"), -1);
    // A part that isn't a number gives no order at all, kept apart from 0 for equal.
    EXPECT_EQ(Updater::compareVersions("1.x", "1"), std::nullopt);
    EXPECT_EQ(Updater::compareVersions("", "1"), std::nullopt);
}

#include "UpdaterTest.moc"
