/*
 * Runs the Notifier over a real D-Bus daemon, started afresh for each test of the fixture, against
 * a small notification server in the same process. The fixture opens two connections to that
 * daemon, one owning the notification service's name and one handed to the Notifier, so calls
 * cross the bus as between two programs. The server's slots run from the test's own event loop, so
 * a post can complete only while a test waits. Tests set the server's switches, post, and compare
 * the result with what the server recorded.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "WaitFor.h"
#include "app/live/Notifier.h"

using namespace lumetry;

namespace {

struct Received {
    QString appName;
    uint replacesID;
    QString summary;
    QString body;
    QVariantMap hints;
    int timeout;
};

// A small org.freedesktop.Notifications server of our own.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Received> received;
    QStringList capabilities{"body", "body-markup"};
    bool refuse = false;
    bool capabilitiesFail = false;
    int capabilityQuestions = 0;

public slots:
    QStringList GetCapabilities()
    {
        ++capabilityQuestions;
        // An error reply takes the place of the slot's own reply, so the list returned below isn't
        // sent.
        if (capabilitiesFail) sendErrorReply(QDBusError::Failed, "not ready");
        return capabilities;
    }

    uint Notify(const QString& appName, uint replacesID, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, "Notifications are off");
            return 0;
        }
        received.push_back({appName, replacesID, summary, body, hints, timeout});
        // Counted after the entry is added, so ids start at 1: the protocol doesn't allow 0 as an
        // id.
        return uint(received.size());
    }
};

// A private session bus in a dbus-daemon of our own, ended with the test.
class PrivateBus : public ::testing::Test {
protected:
    // A fatal failure at any step ends SetUp and skips the test body, but TearDown still runs, so
    // it has to cope with a client that was never made.
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) GTEST_FAIL() << "dbus-daemon is not installed (package dbus)";
        // An abstract socket of a name of its own: a path in the build
        // folder may be longer than a socket's path can be.
        process.start(daemon,
                      {"--session", "--nofork", "--print-address=1",
                       "--address=unix:abstract=lumetry-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces)});
        ASSERT_TRUE(process.waitForStarted(10000));
        // The daemon prints its address on standard output once it listens, so a whole line means
        // it can be connected to.
        ASSERT_TRUE(waitFor([&] { return process.canReadLine(); }, 10000)) << "the bus did not start";
        address = QString::fromUtf8(process.readLine()).trimmed();
        QDBusConnection server = QDBusConnection::connectToBus(address, "server");
        ASSERT_TRUE(server.isConnected());
        // The object goes in before the name is taken, so whoever finds the name finds the object
        // behind it.
        ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "client"));
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        // The handle goes first: a connection stays open while a QDBusConnection refers to it. The
        // names are dropped too, as connecting again under a name still in use would give the next
        // test the old bus.
        client.reset();
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("server");
        process.kill();
        process.waitForFinished(5000);
    }

    std::optional<NotificationResult> postAndWait(Notifier& notifier, const QString& title, const QString& body)
    {
        // Stays empty if no completion comes within 10 seconds, so callers assert on it before
        // reading the result.
        std::optional<NotificationResult> result;
        notifier.post(title, body, [&](const NotificationResult& r) { result = r; });
        EXPECT_FALSE(result) << "the completion ran before post returned";
        waitFor([&] { return result.has_value(); }, 10000);
        return result;
    }

    QProcess process;
    QString address;
    NotificationServer service;
    std::unique_ptr<QDBusConnection> client;
};

}  // namespace

TEST_F(PrivateBus, ANotificationArrivesWithItsTitleAndAnEscapedBody)
{
    Notifier notifier(*client, true);
    const QString body = "Memory is nearly full. <b>evil</b> & \"co\" is using 2.1 GB.";
    const auto result = postAndWait(notifier, "Memory is running out", body);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, NotificationResult::delivered());
    ASSERT_EQ(service.received.size(), 1u);
    const Received& got = service.received[0];
    EXPECT_EQ(got.appName, "Lumetry");
    EXPECT_EQ(got.summary, "Memory is running out");
    // The server takes markup, so angle brackets, ampersands and double quotes go out as entities;
    // sent raw, the tag would be read as bold type.
    EXPECT_EQ(got.body, "Memory is nearly full. &lt;b&gt;evil&lt;/b&gt; &amp; &quot;co&quot; is using 2.1 GB.");
    EXPECT_EQ(got.replacesID, 0u);
    EXPECT_EQ(got.hints.value("desktop-entry").toString(), "lumetry");

    // The same text again is a second notification; capabilities are asked once.
    ASSERT_TRUE(postAndWait(notifier, "Memory is running out", body));
    EXPECT_EQ(service.received.size(), 2u);
    EXPECT_EQ(service.capabilityQuestions, 1);
}

TEST_F(PrivateBus, AServerWithoutMarkupGetsTheBodyAsItIs)
{
    service.capabilities = {"body"};
    Notifier notifier(*client, true);
    ASSERT_TRUE(postAndWait(notifier, "CPU is busy", "a <b> & c"));
    ASSERT_EQ(service.received.size(), 1u);
    EXPECT_EQ(service.received[0].body, "a <b> & c");
}

TEST_F(PrivateBus, WithoutAnAnswerOnCapabilitiesTheBodyIsEscapedAndTheQuestionAskedAgain)
{
    // The server never claims markup here, so an escaped first body can come only from the missing
    // answer.
    service.capabilities = {"body"};
    service.capabilitiesFail = true;
    Notifier notifier(*client, true);
    ASSERT_TRUE(postAndWait(notifier, "CPU is busy", "a <b> & c"));
    service.capabilitiesFail = false;
    ASSERT_TRUE(postAndWait(notifier, "CPU is busy", "a <b> & c"));
    ASSERT_EQ(service.received.size(), 2u);
    EXPECT_EQ(service.received[0].body, "a &lt;b&gt; &amp; c");
    EXPECT_EQ(service.received[1].body, "a <b> & c");
    // A failed answer isn't kept: the first post asks and fails, the second asks again and learns
    // that the body can go as it is.
    EXPECT_EQ(service.capabilityQuestions, 2);
}

TEST_F(PrivateBus, ARefusalOfTheServerIsAFailureWithItsText)
{
    service.refuse = true;
    Notifier notifier(*client, true);
    const auto result = postAndWait(notifier, "t", "b");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, NotificationResult::failed("Notifications are off"));
}

TEST_F(PrivateBus, ABuildTreeBinaryPostsNothing)
{
    Notifier notifier(*client, false);
    std::optional<NotificationResult> result;
    notifier.post("t", "b", [&](const NotificationResult& r) { result = r; });
    ASSERT_TRUE(result) << "the refusal comes at once";
    EXPECT_EQ(*result, NotificationResult::failed("Lumetry isn't running as an app"));
    // Gives a call sent after all the time to arrive; without this the checks below would pass
    // whatever post did.
    spin(100);
    EXPECT_TRUE(service.received.empty());
    EXPECT_EQ(service.capabilityQuestions, 0);
}

TEST(Notifier, WithoutABusEveryPostFailsAtOnce)
{
    const QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/lumetry-bus", "none");
    ASSERT_FALSE(none.isConnected());
    Notifier notifier(none, true);
    std::optional<NotificationResult> result;
    notifier.post("t", "b", [&](const NotificationResult& r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, NotificationResult::failed("Lumetry isn't running as an app"));
    notifier.post("t", "b");  // no completion: nothing to call
    QDBusConnection::disconnectFromBus("none");
}

#include "NotifierTest.moc"
