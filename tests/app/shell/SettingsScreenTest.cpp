#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/kit/Card.h"
#include "app/kit/PostTo.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/live/AppearanceController.h"
#include "app/live/LiveServices.h"
#include "app/live/LoginItem.h"
#include "app/live/Notifier.h"
#include "app/live/Updater.h"
#include "app/live/UserDefaults.h"
#include "app/section/HistoryFeed.h"
#include "app/shell/MainWindow.h"
#include "app/shell/NotifyRow.h"
#include "app/shell/SchemeFollower.h"
#include "app/shell/SettingsScreen.h"
#include "app/shell/SpotlightTourModel.h"
#include "app/shell/SystemAppearance.h"
#include "app/shell/ToggleSwitch.h"
#include "store/HistoryRecorder.h"
#include "store/HistoryStore.h"
#include "store/HistoryTable.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "tests/app/live/WaitFor.h"

// Keeps what it is asked to show instead of showing it. The class info sets the interface name
// that callers address; without it Qt would export the slots under a name made from the class.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Both lists grow by one in each Notify call, so the same index in both belongs to the same
    // notification.
    QStringList summaries;
    QStringList bodies;

public slots:
    QStringList GetCapabilities() { return {"body"}; }
    // The parameters follow the signature a client calls with (application, replaced id, icon,
    // summary, body, actions, hints, timeout). A slot with other types would not match the call,
    // so even the ignored ones stay.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        summaries << summary;
        bodies << body;
        // The id is the count after adding, so the first notification gets 1 and zero, which is no
        // valid notification id, is not handed out.
        return uint(summaries.size());
    }
};

// Plays the desktop portal's settings: Read answers a question about the present value,
// SettingChanged tells of a later one. A client that follows the scheme from its start needs both.
class PortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // 1 means dark, 2 light and 0 no preference. A test that cares about the first read sets this
    // before servePortal().
    uint colorScheme = 0;

    // What the portal does when the desktop's scheme changes.
    void change(const QString& group, const QString& key, uint value)
    {
        // Just this one pair is kept, while the signal below goes out for whatever pair is given.
        // So a test can announce accent-color = 2 and a later Read of the scheme still gives the
        // old value.
        if (group == "org.freedesktop.appearance" && key == "color-scheme") colorScheme = value;
        // Sent after the value is stored, so a listener that answers the signal with a Read gets
        // the new one. The value is wrapped in one variant here, not two as in Read.
        emit SettingChanged(group, key, QDBusVariant(QVariant(value)));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        // An unknown setting gets an ordinary reply holding a string, not a D-Bus error, so a
        // caller has to look at the type it received.
        if (group != "org.freedesktop.appearance" || key != "color-scheme") return QDBusVariant(QVariant(QString()));
        // Portals wrap the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(colorScheme))));
    }
};

// A bus of its own keeps the tests away from the user's real notification server and portal, and
// lets them run where there is no desktop session.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        // A missing daemon fails the test rather than skipping it, so a machine without the
        // package can't pass unnoticed.
        if (daemon.isEmpty()) {
            ADD_FAILURE() << "dbus-daemon is not installed (package dbus)";
            return;
        }
        // Abstract: a path in the build folder may be too long for a socket.
        process_.start(daemon,
                       {"--session", "--nofork", "--print-address=1",
                        "--address=unix:abstract=lumetry-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces)});
        // The daemon prints its address once it can be reached. Waiting for a whole line both
        // holds off the connections until then and keeps half an address from being read.
        if (!process_.waitForStarted(10000) || !waitFor([&] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the private bus did not start";
            return;
        }
        // The printed address is the one to connect to, as the daemon may add to the one it was
        // given. Trimming takes off the line's end.
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
        // Two named connections, so a call from the client side travels through the daemon as it
        // would between two processes. Both ends live in this process, so the server's slots run
        // only when its event loop does.
        server_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "test-server"));
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "test-client"));
        // The object is registered before the name is claimed, so whoever finds the service by its
        // name also finds the object there.
        server_->registerObject("/org/freedesktop/Notifications", &notifications, QDBusConnection::ExportAllSlots);
        server_->registerService("org.freedesktop.Notifications");
    }

    // The handles go first, then the named connections they refer to, and the daemon last, so no
    // connection sees its bus vanish. Waiting after the kill lets the process end before its
    // QProcess is destroyed. Tests declare whatever uses client() after the bus, so that it is
    // gone by now.
    ~PrivateSessionBus()
    {
        client_.reset();
        server_.reset();
        QDBusConnection::disconnectFromBus("test-client");
        QDBusConnection::disconnectFromBus("test-server");
        process_.kill();
        process_.waitForFinished(5000);
    }

    // Kept out of the constructor so that a test can set the portal's scheme before anyone can ask
    // for it. The signals must be exported too, or change() would emit inside this process and
    // nothing would reach the bus.
    void servePortal()
    {
        server_->registerObject("/org/freedesktop/portal/desktop", &portal,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        server_->registerService("org.freedesktop.portal.Desktop");
    }

    const QDBusConnection& client() const { return *client_; }
    const QString& address() const { return address_; }

    NotificationServer notifications;
    PortalSettings portal;

private:
    QProcess process_;
    QString address_;
    std::unique_ptr<QDBusConnection> server_;
    std::unique_ptr<QDBusConnection> client_;
};

using namespace lumetry;

namespace {

// Makes the missing parent folders and replaces what the file held. The assertion inside ends only
// this helper: the failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// QAbstractButton::click() does nothing on a disabled button, so a test could go on as if it had
// pressed it. Asserting first turns that into a failure that names the button.
void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    button->click();
}

// A settings screen on scratch services: an installed copy of the program in
// a scratch prefix, scratch defaults, and no history unless a test adds one.
class Settings : public ::testing::Test {
protected:
    // Lays out bin/lumetry and share/applications/lumetry.desktop under one prefix, then points
    // the services at the fixture's own members. The environment counts as installed, while the
    // notifier and the updater were made as copies that aren't; the three flags are separate, and
    // tests swap each one as they need it.
    void SetUp() override
    {
        const QString prefix = root.filePath("prefix");
        writeFile(prefix + "/bin/lumetry", "#!/bin/sh\n", true);
        writeFile(prefix + "/share/applications/lumetry.desktop", "[Desktop Entry]\n");
        services.environment.executablePath = prefix + "/bin/lumetry";
        services.environment.configHome = root.filePath("config");
        // Worked out from the files written above, so it has to come after them.
        services.environment.installed = AppEnvironment::isInstalledExecutable(services.environment.executablePath);
        services.defaults = &defaults;
        services.appearance = &appearance;
        services.notifier = &notifier;
        services.updater = &updater;
        services.tour = &tour;
        // Takes the place of opening a mail application: it counts the calls and answers with
        // mailAppOpens, so a test can play a computer where no mail application takes the draft.
        services.composeFeedback = [this] {
            ++composed;
            return mailAppOpens;
        };
    }

    // Later calls return the same screen, so a test can watch one screen follow its services.
    // After screen_.reset() the next call builds a new one from the services as they stand then,
    // which is how the tests reopen the settings.
    SettingsScreen& screen()
    {
        if (!screen_) {
            screen_ = std::make_unique<SettingsScreen>(services);
            screen_->resize(980, 1600);
        }
        return *screen_;
    }

    QString entryPath() const { return LoginItem::entryPath(services.environment); }

    // The order of these members matters. The folder comes before the defaults stored in it, and
    // the defaults before the controller, updater and tour that are built on them. The screen is
    // last, so it is destroyed while the fixture's own services still exist.
    QTemporaryDir root;
    UserDefaults defaults{root.filePath("defaults.json")};
    AppearanceController appearance{defaults};
    // No connection of this name is ever opened, so the object is a disconnected bus. The flag
    // says whether this is the installed application; false keeps the notifier from sending.
    Notifier notifier{QDBusConnection("none"), false};
    // The installed option is left out, so this updater doesn't check at all. Its version, 1.4, is
    // the one that the status texts below repeat.
    Updater updater{Updater::Options{.feed = QUrl("https://updates.example.org/feed.json"), .currentVersion = "1.4"},
                    defaults};
    SpotlightTourModel tour{defaults};
    SettingsServices services;
    int composed = 0;
    bool mailAppOpens = true;
    std::unique_ptr<SettingsScreen> screen_;
};

}  // namespace

// These texts come from static functions, so no screen or service is needed.
TEST(SettingsTexts, UpdateStatusAndNotificationMessagesFollowTheState)
{
    const std::pair<UpdateState, QString> updates[] = {
        {UpdateState::available("1.5", std::nullopt), "Version 1.5 is ready. You have 1.4."},
        {UpdateState::failed("The update server didn't answer"),
         "The update server didn't answer. You have version 1.4."},
        {UpdateState::idle(), "You have version 1.4."},
        {UpdateState::checking(), "Checking for a newer version…"},
        {UpdateState::upToDate(), "You have the latest version, 1.4."},
    };
    for (const auto& [state, text] : updates) EXPECT_EQ(SettingsScreen::updateStatus(state, "1.4"), text);
    EXPECT_EQ(SettingsScreen::notificationMessage(NotificationResult::delivered()), "Sent");
    EXPECT_TRUE(SettingsScreen::notificationMessage(NotificationResult::denied())
                    .startsWith("Notifications are off for Lumetry."));
    EXPECT_EQ(SettingsScreen::notificationMessage(NotificationResult::failed("no server")),
              "Linux didn't send it: no server");
}

TEST_F(Settings, TheLoginSwitchWritesAValidAutostartEntryAndRemovesIt)
{
    // Everything below rests on this: a copy that isn't installed shows the switch disabled, and
    // click() would refuse it.
    ASSERT_TRUE(services.environment.installed);
    EXPECT_FALSE(screen().loginSwitch()->isChecked());
    EXPECT_EQ(screen().loginNote()->text(), "Lumetry runs from login so it can tell you what slowed your computer.");

    click(screen().loginSwitch());
    ASSERT_TRUE(QFile::exists(entryPath()));
    // The file's presence alone isn't enough. The status is read back from the entry, and an entry
    // can exist and still be turned off.
    EXPECT_EQ(LoginItem::status(services.environment), LoginItemStatus::enabled);
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // Without the validator the test fails but goes on, so the steps after it are still checked.
    if (validator.isEmpty()) {
        ADD_FAILURE() << "desktop-file-validate is not installed (package desktop-file-utils)";
    } else {
        QProcess validate;
        validate.start(validator, {entryPath()});
        ASSERT_TRUE(validate.waitForFinished(20000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        // The validator can exit with 0 and still print warnings or hints, so silence is asked for
        // as well. The output is still unread here when the exit code was 0, because a message
        // streamed into an assertion is evaluated only when that assertion fails.
        EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty());
    }
    // A new screen reads what the entry holds.
    screen_.reset();
    EXPECT_TRUE(screen().loginSwitch()->isChecked());

    click(screen().loginSwitch());
    EXPECT_FALSE(QFile::exists(entryPath()));
    // A missing entry alone looks the same as a first run, so the user's refusal is stored as
    // well.
    EXPECT_TRUE(defaults.boolValue(LoginItem::optedOutKey, false));
}

// Desktops turn an autostart entry off by changing this key and leaving the file in place. The
// test makes that state from the real entry text, so everything but the key stays as the program
// writes it.
TEST_F(Settings, AnEntryTurnedOffInTheDesktopShowsOffAndOnlyTheSwitchTurnsItOnAgain)
{
    const QString entry = LoginItem::entryText(services.environment.executablePath);
    writeFile(entryPath(),
              QString(entry).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false").toUtf8());
    EXPECT_FALSE(screen().loginSwitch()->isChecked());
    // Later launches leave it off.
    LoginItem::ensureRegistered(services.environment, defaults);
    // The file still exists, yet the status is notRegistered: the key inside decides, not the
    // presence of the file.
    EXPECT_EQ(LoginItem::status(services.environment), LoginItemStatus::notRegistered);

    click(screen().loginSwitch());
    EXPECT_EQ(LoginItem::status(services.environment), LoginItemStatus::enabled);
    EXPECT_TRUE(screen().loginSwitch()->isChecked());
}

// The autostart folder can't be made (a file stands in its place): the
// switch springs back and the note says why.
TEST_F(Settings, ARefusedLoginChangeSaysWhyAndTheSwitchSpringsBack)
{
    // This also makes the config folder itself, as the parent of the file. A folder can't be made
    // where a plain file stands, whoever runs the test, which taking away permissions wouldn't
    // ensure for root.
    writeFile(services.environment.configHome + "/autostart", "not a folder\n");
    click(screen().loginSwitch());
    EXPECT_FALSE(screen().loginSwitch()->isChecked());
    // Only the beginning is compared, because the path that follows lies in a temporary folder and
    // differs from run to run.
    EXPECT_TRUE(screen().loginNote()->text().startsWith("Linux didn't accept the change: Couldn't create the folder "))
        << screen().loginNote()->text().toStdString();
    EXPECT_FALSE(QFile::exists(entryPath()));
}

// Saves a picture only when LUMETRY_SHOTS names a folder; in a plain run it does nothing and no
// result depends on it.
static void saveSettingsShot(QWidget& w, const QString& name)
{
    if (const QByteArray dir = qgetenv("LUMETRY_SHOTS"); !dir.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

namespace {

// How far a widget's pixels stand from the ground it is drawn on, summed.
long long inkOn(QWidget& w, const QColor& ground)
{
    // Filled with the ground first, so every pixel the widget leaves alone counts as zero.
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    // The flags leave out DrawWindowBackground, or the widget's own background could cover the
    // ground and be counted as ink.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    long long ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel that is off by 10 in red, 20 in green and 5 in blue adds 35. Faint and
            // strong colours thus count by their strength, not just by the area they cover.
            ink += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                   std::abs(c.blue() - ground.blue());
        }
    return ink;
}

// Asks isVisibleTo() rather than isVisible(), so it also works on a screen that was never shown:
// only labels hidden within the screen are passed over. It looks at labels alone, so the text of a
// button isn't found.
bool showsText(QWidget& w, const QString& part)
{
    for (const QLabel* label : w.findChildren<QLabel*>())
        if (label->isVisibleTo(&w) && label->text().contains(part)) return true;
    return false;
}

}  // namespace

// A copy that isn't the installed application opens at login, checks for
// updates and notifies never: it says so, as the Updates card does, and
// shows those switches and the test button disabled, nothing blaming Linux.
// An installed copy offers them all.
TEST_F(Settings, ACopyThatIsntInstalledSaysWhatOnlyTheInstalledApplicationDoes)
{
    // Set before the first call to screen(), so that the screen is built for a copy that isn't
    // installed.
    services.environment.installed = false;
    ASSERT_FALSE(updater.checksAtAll());
    EXPECT_FALSE(screen().loginSwitch()->isEnabled());
    EXPECT_FALSE(screen().loginSwitch()->isChecked());
    EXPECT_EQ(screen().loginNote()->text(),
              "This copy of Lumetry doesn't open at login: only the installed application does.");
    EXPECT_FALSE(screen().dailySwitch()->isEnabled());
    EXPECT_FALSE(screen().testButton()->isEnabled());
    EXPECT_TRUE(
        showsText(screen(), "This copy of Lumetry doesn't send notifications: only the installed application does."));
    // Being a copy isn't a refusal by the system, so no message that begins this way may appear.
    EXPECT_FALSE(showsText(screen(), "Linux didn't"));
    // The notification switches still decide what Alerts records.
    for (NotifyRow* row : screen().notifyRows()) EXPECT_TRUE(row->toggle()->isEnabled());
    // The screen counts as shown and gets its layout, but no window appears on the desktop. Later
    // tests use the same attribute.
    screen().setAttribute(Qt::WA_DontShowOnScreen);
    screen().show();
    QCoreApplication::processEvents();
    saveSettingsShot(screen(), "settings-not-installed.png");

    // A disabled switch is drawn faded whole, never like a working one.
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::ScopedScheme in(scheme);
        for (bool on : {false, true}) {
            // Both switches are in the same position each time, so the difference in ink comes
            // from being disabled and not from being on or off.
            ToggleSwitch working("working"), inert("inert");
            working.setChecked(on);
            inert.setChecked(on);
            inert.setEnabled(false);
            const QColor card = Theme::bar.resolve(scheme);
            // The disabled switch may have at most half the ink: if the working one sums to 1000,
            // the other may reach 500. Doubling one side avoids rounding from a division.
            EXPECT_LE(2 * inkOn(inert, card), inkOn(working, card))
                << (on ? "on" : "off") << (scheme == Theme::Scheme::dark ? " in dark" : " in light");
        }
    }
    screen_.reset();

    services.environment.installed = true;
    // This notifier is local and ends before the fixture's screen does, so the screen built on it
    // is dropped at the end of the test.
    Notifier installed(QDBusConnection("none"), true);
    services.notifier = &installed;
    EXPECT_TRUE(screen().loginSwitch()->isEnabled());
    EXPECT_EQ(screen().loginNote()->text(), "Lumetry runs from login so it can tell you what slowed your computer.");
    EXPECT_TRUE(screen().testButton()->isEnabled());
    EXPECT_FALSE(showsText(screen(), "This copy of Lumetry doesn't open at login"));
    EXPECT_FALSE(showsText(screen(), "This copy of Lumetry doesn't send notifications"));
    screen_.reset();
}

TEST_F(Settings, NotificationSwitchesStoreTheirKeysAndATestReachesTheServer)
{
    // The fourth row is clicked by its index further down, so the number and the order of the rows
    // are settled first.
    ASSERT_EQ(screen().notifyRows().size(), 4u);
    QStringList titles;
    for (NotifyRow* row : screen().notifyRows()) {
        titles << row->toggle()->accessibleName();
        EXPECT_TRUE(row->toggle()->isChecked());
    }
    EXPECT_EQ(titles, QStringList({"Notify me about Memory", "Notify me about CPU", "Notify me about Disk space",
                                   "Notify me about Heat"}));
    click(screen().notifyRows()[3]->toggle());
    // Only the touched switch leaves a value. An untouched one stays unset and reads as on, as all
    // four did above.
    EXPECT_TRUE(defaults.isBoolFalse("notify.heat"));
    EXPECT_FALSE(defaults.value("notify.memory").isValid());

    // Outside the installed application nothing is sent, and nothing offers to.
    EXPECT_FALSE(screen().testButton()->isEnabled());

    PrivateSessionBus bus;
    Notifier installed(bus.client(), true);
    services.notifier = &installed;
    // The old screen was built with the notifier that doesn't send. Dropping it makes the next
    // call build one with the new notifier.
    screen_.reset();
    click(screen().testButton());
    // The answer comes back over the bus from the server in this same process, so the label
    // changes only after events have run.
    ASSERT_TRUE(waitFor([&] { return screen().notificationLabel()->text() == "Sent"; }, 10000))
        << screen().notificationLabel()->text().toStdString();
    EXPECT_EQ(bus.notifications.summaries, QStringList({"Lumetry notifications work"}));
    EXPECT_EQ(bus.notifications.bodies,
              QStringList({"You'll hear from Lumetry when something stays red for two minutes."}));
    screen_.reset();  // before the notifier it was given
}

TEST_F(Settings, AppearanceRecoloursAnOpenWindowAtOnceAndSystemFollowsThePortal)
{
    // The scheme belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const Theme::Scheme before = Theme::scheme();
    PrivateSessionBus bus;
    // Dark before the portal is served, so the very first read already finds it.
    bus.portal.colorScheme = 1;
    bus.servePortal();
    // Starts from light, the opposite of what the portal says, so a dark answer below can only
    // have come from the portal.
    SystemAppearance system(false, bus.client());
    ASSERT_TRUE(waitFor([&] { return system.prefersDark(); }, 10000)) << "the portal's dark was not read";
    SchemeFollower follower(appearance, system);
    EXPECT_EQ(Theme::scheme(), Theme::Scheme::dark);  // system, and the portal says dark

    MainWindow window({});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QWidget panel;  // stands in for the tray's panel: any open top-level follows
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    // Delivers the pending palette and repaint events, then takes a pixel halfway across and just
    // above the lower edge. Without the delivery the picture could still show the old colours.
    const auto corner = [&] {
        QCoreApplication::sendPostedEvents();
        return window.grab().toImage().pixelColor(window.width() / 2, window.height() - 3);
    };
    const QColor dark = corner();

    click(screen().appearanceButton(AppearancePreference::light));
    EXPECT_EQ(defaults.stringValue(AppearanceController::key), "light");
    EXPECT_EQ(Theme::scheme(), Theme::Scheme::light);
    // Lightness runs from 0 to 255, so a step of more than 100 means another scheme and not a
    // small difference in shade.
    EXPECT_GT(corner().lightness(), dark.lightness() + 100);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(panel.palette().color(QPalette::Window), Theme::palette(Theme::Scheme::light).color(QPalette::Window));
    EXPECT_TRUE(screen().appearanceButton(AppearancePreference::light)->isChecked());

    click(screen().appearanceButton(AppearancePreference::dark));
    EXPECT_EQ(Theme::scheme(), Theme::Scheme::dark);
    // Exactly the colour from the start: a dark that was chosen looks the same as a dark that the
    // portal asked for.
    EXPECT_EQ(corner(), dark);

    // Without a portal, "system" is what the platform's palette said.
    SystemAppearance lightDesktop(false, QDBusConnection("none"));
    SchemeFollower second(appearance, lightDesktop);
    click(screen().appearanceButton(AppearancePreference::system));
    // The rule is asked directly instead of reading Theme::scheme(), because the first follower,
    // whose portal says dark, still answers to the same preference.
    EXPECT_EQ(SchemeFollower::scheme(AppearancePreference::system, lightDesktop.prefersDark()), Theme::Scheme::light);
    Theme::setScheme(before);
}

TEST_F(Settings, SystemFollowsTheDesktopWhenItsSchemeChanges)
{
    const Theme::Scheme before = Theme::scheme();
    PrivateSessionBus bus;
    bus.portal.colorScheme = 2;  // light
    bus.servePortal();
    // Starts from dark, so the light awaited below proves that the portal was read.
    SystemAppearance system(true, bus.client());
    ASSERT_TRUE(waitFor([&] { return !system.prefersDark(); }, 10000)) << "the portal's light was not read";
    SchemeFollower follower(appearance, system);
    MainWindow window({});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    const auto middle = [&] {
        QCoreApplication::sendPostedEvents();
        return window.grab().toImage().pixelColor(window.width() / 2, window.height() - 3).lightness();
    };
    EXPECT_EQ(Theme::scheme(), Theme::Scheme::light);
    // Kept as the mark to compare with: after all the steps the window must be back at exactly
    // this lightness.
    const int light = middle();

    // The desktop turns dark, light, then says nothing (0 is no preference).
    struct Step {
        // One change that the desktop announces, and the scheme expected once it has arrived.
        const char* group;
        const char* key;
        uint value;
        Theme::Scheme scheme;
    };
    // The first step turns the theme dark. The next two carry the value 2, which would mean light,
    // but one has another key and the other another group, so dark must hold. The right pair then
    // gives light and dark again, and the closing 0 falls back to light.
    const Step steps[] = {{"org.freedesktop.appearance", "color-scheme", 1, Theme::Scheme::dark},
                          {"org.freedesktop.appearance", "accent-color", 2, Theme::Scheme::dark},
                          {"org.gnome.desktop.interface", "color-scheme", 2, Theme::Scheme::dark},
                          {"org.freedesktop.appearance", "color-scheme", 2, Theme::Scheme::light},
                          {"org.freedesktop.appearance", "color-scheme", 1, Theme::Scheme::dark},
                          {"org.freedesktop.appearance", "color-scheme", 0, Theme::Scheme::light}};
    for (const Step& step : steps) {
        bus.portal.change(step.group, step.key, step.value);
        const std::string what = std::string(step.group) + " " + step.key + " = " + std::to_string(step.value);
        // When the expected scheme is already in force, the wait below would succeed at once,
        // before a wrongly accepted change could arrive. The second and third steps take this way.
        if (step.scheme == Theme::scheme()) {
            // Nothing to wait for: give a wrong change the time to arrive.
            waitFor([] { return false; }, 300);
        }
        EXPECT_TRUE(waitFor([&] { return Theme::scheme() == step.scheme; }, 10000)) << what;
    }
    EXPECT_TRUE(waitFor([&] { return Theme::scheme() == Theme::Scheme::light; }, 10000));
    EXPECT_EQ(middle(), light);
    bus.portal.change("org.freedesktop.appearance", "color-scheme", 1);
    ASSERT_TRUE(waitFor([&] { return Theme::scheme() == Theme::Scheme::dark; }, 10000));
    EXPECT_LT(middle(), light - 100) << "the open window is repainted dark";

    // A forced choice holds whatever the desktop says; System follows it again.
    click(screen().appearanceButton(AppearancePreference::light));
    bus.portal.change("org.freedesktop.appearance", "color-scheme", 1);
    // That nothing happens can't be waited for, so the change gets a fixed time in which it would
    // show.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(Theme::scheme(), Theme::Scheme::light);
    click(screen().appearanceButton(AppearancePreference::system));
    // No new signal is needed: dark was announced while light was forced, and going back to System
    // applies it at once.
    EXPECT_EQ(Theme::scheme(), Theme::Scheme::dark);
    appearance.setPreference(AppearancePreference::system);
    Theme::setScheme(before);
}

// Run alone in a process of its own by the test below, so that nothing else
// has used D-Bus there first, as at the application's start.
TEST(SystemAppearanceChild, DISABLED_FollowsThePortalAsTheFirstUserOfDBus)
{
    const QString address = qEnvironmentVariable("LUMETRY_TEST_PORTAL_BUS");
    // Keeps a run that includes disabled tests from failing here when no parent has set up a bus.
    if (address.isEmpty()) GTEST_SKIP() << "started by FreshProcessFollowsThePortal";
    QDBusConnection bus = QDBusConnection::connectToBus(address, "child");
    SystemAppearance system(false, bus);
    // Tells the parent that the constructor has returned. The flush is needed because output to a
    // pipe is buffered, and the parent would otherwise wait for a line that is still held here.
    std::fputs("subscribed\n", stdout);
    std::fflush(stdout);
    // The portal starts with no preference and the first value is false, so only the announced
    // change can make this true. A timeout fails the test, which the parent sees in the exit code.
    EXPECT_TRUE(waitFor([&] { return system.prefersDark(); }, 10000)) << "the portal's change did not arrive";
}

// The parent serves the portal and starts its own test program a second time, limited to the child
// test. The child reports that it has subscribed, the parent announces dark, and the child's exit
// code tells whether the change arrived.
TEST(SystemAppearance, AFreshProcessFollowsThePortalFromItsStart)
{
    PrivateSessionBus bus;
    bus.servePortal();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMETRY_TEST_PORTAL_BUS", bus.address());
    child.setProcessEnvironment(env);
    // Both arguments are needed: the filter picks the child test, but a disabled test runs only
    // when disabled ones are asked for.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=SystemAppearanceChild.*"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    ASSERT_TRUE(waitFor(
        [&] {
            // The line may come in pieces, so the output is gathered over the calls. While
            // waiting, this process also answers what the child asks of the portal.
            output += child.readAllStandardOutput();
            return output.contains("subscribed\n");
        },
        20000))
        << "the child did not subscribe: " << output.toStdString();
    waitFor([] { return false; }, 300);  // the subscription reaches the bus
    bus.portal.change("org.freedesktop.appearance", "color-scheme", 1);
    // Waits with the event loop running instead of blocking in waitForFinished(), since the portal
    // that the child talks to lives in this process.
    ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(child.exitCode(), 0) << (output + child.readAll()).toStdString();
}

TEST_F(Settings, WithoutAPortalSystemFollowsThePlatformThemeWhenItReportsAChange)
{
    const Theme::Scheme before = Theme::scheme();
    // Said dark at start; the platform theme then reports a change, and its
    // palette (the offscreen platform's) is light.
    SystemAppearance system(true, QDBusConnection("none"));
    SchemeFollower follower(appearance, system);
    EXPECT_EQ(Theme::scheme(), Theme::Scheme::dark);
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QEvent change(QEvent::ThemeChange);
    // The event goes to the native window, which exists only once the widget has been shown;
    // before that windowHandle() is null.
    QCoreApplication::sendEvent(window.windowHandle(), &change);
    EXPECT_TRUE(waitFor([&] { return Theme::scheme() == Theme::Scheme::light; }, 5000));
    // Our palette stays in force after the platform's was looked at.
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window),
              Theme::palette(Theme::Scheme::light).color(QPalette::Window));
    // An open widget gets a changed palette through events, so it may follow a moment after the
    // application's own palette.
    EXPECT_TRUE(waitFor(
        [&] {
            return window.palette().color(QPalette::Window) ==
                   Theme::palette(Theme::Scheme::light).color(QPalette::Window);
        },
        5000))
        << "the open window takes the new palette";
    Theme::setScheme(before);
}

// A build-tree copy never checks: its switch is off and says so, whatever
// the stored choice, which it leaves alone. An installed copy shows the
// stored choice, and turning it off is kept for the next run.
TEST_F(Settings, TheDailySwitchSaysWhatThisCopyDoesAndIsKept)
{
    // Stored as on, so an unchecked switch can only come from what this copy is. The same value
    // shows the switch checked for the installed copy below, which proves that it was left alone.
    defaults.setValue(Updater::checksDailyKey, true);
    ASSERT_FALSE(updater.checksAtAll());
    EXPECT_FALSE(screen().dailySwitch()->isChecked());
    EXPECT_FALSE(screen().dailySwitch()->isEnabled());
    EXPECT_TRUE(screen().neverChecksNote()->isVisibleTo(&screen()));
    EXPECT_EQ(screen().neverChecksNote()->text(),
              "This copy of Lumetry doesn't check for updates: only the installed application does.");
    screen().setAttribute(Qt::WA_DontShowOnScreen);
    screen().show();
    QCoreApplication::processEvents();
    saveSettingsShot(screen(), "settings-build-tree.png");
    screen_.reset();

    const Updater::Options installed{
        .feed = QUrl("https://updates.example.org/feed.json"), .currentVersion = "1.4", .installed = true};
    {
        // The inner block plays one run of the program. The screen is dropped before the block
        // ends, because it uses the updater that ends with it.
        Updater copy(installed, defaults);
        services.updater = &copy;
        EXPECT_TRUE(screen().dailySwitch()->isChecked());
        EXPECT_TRUE(screen().dailySwitch()->isEnabled());
        EXPECT_FALSE(screen().neverChecksNote()->isVisibleTo(&screen()));
        click(screen().dailySwitch());
        EXPECT_FALSE(copy.checksDaily());
        screen_.reset();
    }
    // The next start.
    Updater next(installed, defaults);
    // A second updater on the same defaults plays the next run: it shares nothing with the first
    // except the stored value.
    services.updater = &next;
    EXPECT_FALSE(next.checksDaily());
    EXPECT_FALSE(screen().dailySwitch()->isChecked());
    EXPECT_TRUE(screen().dailySwitch()->isEnabled());
    screen_.reset();
}

TEST_F(Settings, UpdateRowsFollowTheUpdater)
{
    // Never started (not the installed application): nothing to check with.
    EXPECT_FALSE(screen().checkButton()->isEnabled());
    EXPECT_EQ(screen().updateStatusLabel()->text(), "You have version 1.4.");
    // The state is set by hand, so no server is asked. The same screen stays in use through the
    // test, so the labels must follow the change by themselves.
    updater.setState(UpdateState::available("1.5", QString("Faster scans.")));
    EXPECT_EQ(screen().updateStatusLabel()->text(), "Version 1.5 is ready. You have 1.4.");
    EXPECT_EQ(screen().installButton()->text(), "Install 1.5");
    // Asks isHidden() because this screen is never shown; isVisible() would be false for every
    // widget on it.
    EXPECT_FALSE(screen().installButton()->isHidden());
    updater.setState(UpdateState::checking());
    EXPECT_EQ(screen().checkButton()->text(), "Checking…");
    EXPECT_TRUE(screen().installButton()->isHidden());
}

TEST_F(Settings, FeedbackComposesAndCopiesTheAddress)
{
    defaults.setValue("feedbackAddress", "help@example.org");
    click(screen().composeButton());
    EXPECT_EQ(composed, 1);
    EXPECT_FALSE(screen().feedbackMessage());
    click(screen().copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "help@example.org");
    EXPECT_EQ(screen().copyButton()->text(), "Copied");
}

// No mail application takes the draft: the screen says so, with the address
// and a button that copies it.
TEST_F(Settings, WithoutAMailAppFeedbackSaysSoOnScreen)
{
    defaults.setValue("feedbackAddress", "help@example.org");
    mailAppOpens = false;
    // The message can only count as visible when the screen it lies on is shown.
    screen().setAttribute(Qt::WA_DontShowOnScreen);
    screen().show();
    click(screen().composeButton());
    EXPECT_EQ(composed, 1);
    ConfirmSheet* message = screen().feedbackMessage();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->titleLabel()->text(), "No mail app opened");
    ASSERT_EQ(message->sentenceLabels().size(), 1);
    EXPECT_TRUE(message->sentenceLabels()[0]->text().contains("help@example.org"));
    EXPECT_EQ(message->cancelButton()->text(), "Close");
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::ScopedScheme shown(scheme);
        saveSettingsShot(*message,
                         scheme == Theme::Scheme::light ? "feedback-no-mail-light.png" : "feedback-no-mail-dark.png");
    }
    // A second click while it is open shows no second message.
    click(screen().composeButton());
    EXPECT_EQ(screen().feedbackMessage(), message);
    // Emptied first, so that the address found afterwards must come from this button.
    QGuiApplication::clipboard()->clear();
    click(message->actionButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "help@example.org");
    // The message goes away only after events have run, so its absence is waited for.
    EXPECT_TRUE(waitFor([&] { return !screen().feedbackMessage(); }, 2000));
}

TEST_F(Settings, TheColumnIsAtMostSevenHundredTwentyWideWithItsPadding)
{
    // Wider than the column, so the cards would stretch past its limit if the screen's width were
    // what held them.
    screen().resize(1200, 900);
    screen().setAttribute(Qt::WA_DontShowOnScreen);
    screen().show();
    QCoreApplication::processEvents();
    const QList<Card*> cards = screen().findChildren<Card*>();
    ASSERT_EQ(cards.size(), 6);
    for (const Card* card : cards) {
        const QPoint at = card->mapTo(&screen(), QPoint(0, 0));
        EXPECT_EQ(at.x(), 20);
        // With a column of 720 each card runs from x = 20 to x = 700, so 680 wide with the padding
        // of 20 on both sides.
        EXPECT_EQ(at.x() + card->width(), SettingsScreen::columnWidth - 20);
    }
}

TEST_F(Settings, LeavingAndComingBackStartsAFreshVisit)
{
    // Inside a window, as in the shell: leaving the section hides the screen, the window stays.
    // The login switch is refused with a message (a file stands where its
    // folder goes), and the test notification fails with one (no bus). The
    // notifier outlives the window, as the shared one does in the app.
    writeFile(services.environment.configHome + "/autostart", "not a folder\n");
    // Counts as installed but has no bus, so the test button is enabled and sending fails, which
    // leaves a message to be cleared.
    Notifier noBus(QDBusConnection("none"), true);
    services.notifier = &noBus;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Owned by the window through the layout, so it isn't kept in screen_ and must not be deleted
    // here.
    auto* screen = new SettingsScreen(services);
    layout->addWidget(screen);
    // Too low for all the cards, so there is something to scroll; the check on the scroll position
    // below depends on it.
    window.resize(980, 500);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QCoreApplication::processEvents();

    defaults.setValue("feedbackAddress", "help@example.org");
    click(screen->loginSwitch());
    ASSERT_NE(screen->loginNote()->text(), "Lumetry runs from login so it can tell you what slowed your computer.");
    click(screen->copyButton());
    click(screen->testButton());
    ASSERT_EQ(screen->copyButton()->text(), "Copied");
    ASSERT_TRUE(screen->notificationLabel()->isVisibleTo(screen));
    screen->scroll()->verticalScrollBar()->setValue(screen->scroll()->verticalScrollBar()->maximum());
    ASSERT_GT(screen->scroll()->verticalScrollBar()->value(), 0);

    // Hiding and showing the same object is the visit under test. A new screen would start clean
    // anyway and prove nothing.
    screen->hide();
    screen->show();
    EXPECT_EQ(screen->copyButton()->text(), "Copy address");
    EXPECT_FALSE(screen->notificationLabel()->isVisibleTo(screen));
    EXPECT_EQ(screen->scroll()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(screen->loginNote()->text(), "Lumetry runs from login so it can tell you what slowed your computer.");
}

TEST_F(Settings, ReplayShowsTheTourFromItsFirstStopAfterItWasFinished)
{
    // Goes past the first stop before finishing, so that an index of 0 after the replay shows a
    // return to the beginning.
    tour.startIfNeeded();
    tour.next();
    tour.finish();
    ASSERT_FALSE(tour.isPresented());
    click(screen().replayButton());
    EXPECT_TRUE(tour.isPresented());
    EXPECT_EQ(tour.index(), 0);
    // A replay doesn't make the tour count as unseen, so the stored version stays.
    EXPECT_EQ(defaults.value(SpotlightTourModel::seenVersionKey).toInt(), 1);
}

// The plain fixture sets no history service, and that is the case under test.
TEST_F(Settings, WithoutHistoryClearingIsOff)
{
    EXPECT_EQ(screen().historyLine()->text(), "History isn't available, so nothing is being kept");
    EXPECT_FALSE(screen().clearButton()->isEnabled());
}

// A real history file that the recorder keeps writing while it is cleared.
class ClearHistory : public Settings {
protected:
    // The base goes first, as it fills the services to which the history is then added. Results
    // are posted to the application's thread, and the recorder's time comes from the fixture's
    // clock, so no test waits for real time to pass.
    void SetUp() override
    {
        Settings::SetUp();
        recorder = HistoryRecorder::create(
            root.filePath("history.sqlite").toStdString(),
            {.post = postTo(qApp), .calendar = Calendar::utc(), .now = [this] { return Date{clock}; }});
        feed = std::make_unique<HistoryFeed>(recorder);
        services.history = feed.get();
    }

    void record(int seconds)
    {
        // One reading for every 5 seconds begun: 180 gives 36 readings, 20 gives 4, and 7 would
        // give 2. The clock moves before each reading, so no two share a time.
        for (int i = 0; i < seconds; i += 5) {
            clock += 5;
            recorder->record(Snapshot{.timestamp = Date{clock}, .interval = 5}, {}, {}, {});
        }
    }

    // The recorder answers later, so this turns the answer into a plain return value by waiting
    // for it. A failed read and a timeout both give -1, which no real count can equal.
    std::int64_t rows(HistoryTable table)
    {
        std::optional<std::int64_t> count;
        recorder->read<std::int64_t>([table](HistoryStore& s) { return s.rowCount(table); },
                                     [&](HistoryResult<std::int64_t> r) { count = r.ok() ? r.value() : -1; });
        EXPECT_TRUE(waitFor([&] { return count.has_value(); }, 10000));
        return count.value_or(-1);
    }

    // A whole multiple of 60, so record(60) covers exactly one minute by this clock and the
    // per-minute rows don't depend on when the test runs.
    double clock = 1'700'038'800;
    std::shared_ptr<HistoryRecorder> recorder;
    std::unique_ptr<HistoryFeed> feed;
};

// A history that closed says why beneath its line, in the recorder's words.
TEST_F(ClearHistory, AHistoryThatClosedSaysWhyBeneathItsLine)
{
    {
        // First the opposite case: with a working history the line for the cause stays hidden. The
        // block ends this screen before the feed it uses is replaced.
        SettingsScreen working(services);
        EXPECT_FALSE(working.historyCause()->isVisibleTo(&working));
    }
    // The feed was built on the recorder, so it goes first.
    feed.reset();
    recorder.reset();
    const QString file = root.filePath("held.sqlite");
    // A pipe stands where the database's write-ahead log belongs. It is no plain file, so the
    // recorder must refuse the history, and it does so with a cause that can be checked word for
    // word.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file + "-wal").constData(), 0600), 0);
    recorder = HistoryRecorder::create(
        file.toStdString(), {.post = postTo(qApp), .calendar = Calendar::utc(), .now = [this] { return Date{clock}; }});
    feed = std::make_unique<HistoryFeed>(recorder);
    services.history = feed.get();
    // The recorder closes on its own time, so the screen is built only after the cause has reached
    // the feed.
    ASSERT_TRUE(waitFor([&] { return feed->failure().has_value(); }, 10000));
    EXPECT_EQ(screen().historyLine()->text(), "History isn't available, so nothing is being kept");
    EXPECT_EQ(screen().historyCause()->text(), *feed->failure());
    EXPECT_TRUE(screen().historyCause()->text().contains("can't be used (it is not a plain file)"));
    EXPECT_TRUE(screen().historyCause()->isVisibleTo(&screen()));
}

TEST_F(ClearHistory, ConfirmedClearingEmptiesTheTablesAndKeepsWhatCameAfter)
{
    record(180);
    // 180 seconds in steps of 5 make 36 readings.
    ASSERT_EQ(rows(HistoryTable::samples), 36);
    ASSERT_GT(rows(HistoryTable::minutes), 0);
    // One entry in the cleanup log, there to show further down that clearing spares it.
    recorder->logClean("caches", 10, 0, 1);
    EXPECT_EQ(screen().historyLine()->text(), "Lumetry keeps 30 days of history on this computer");

    screen().setAttribute(Qt::WA_DontShowOnScreen);
    screen().show();
    click(screen().clearButton());
    // The kit's sheet, as the quit confirmations: the question on one line,
    // its sentence, and "Cancel" then "Clear history", Return never clearing.
    ConfirmSheet* sheet = screen().clearConfirmation();
    ASSERT_TRUE(sheet);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->titleLabel()->text(), "Clear history?");
    // Less than the height of two lines of text, so the question hasn't wrapped.
    EXPECT_LT(sheet->titleLabel()->height(), 2 * sheet->titleLabel()->fontMetrics().height());
    ASSERT_EQ(sheet->sentenceLabels().size(), 1);
    EXPECT_EQ(sheet->sentenceLabels()[0]->text(),
              "This erases the readings, daily totals, slow periods and alerts. It can't be undone.");
    EXPECT_EQ(sheet->cancelButton()->text(), "Cancel");
    EXPECT_EQ(sheet->actionButton()->text(), "Clear history");
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::ScopedScheme shown(scheme);
        saveSettingsShot(*sheet, scheme == Theme::Scheme::light ? "clear-history-light.png" : "clear-history-dark.png");
        // The destructive role: coral, not the accent of a default button.
        const QImage action = sheet->actionButton()->grab().toImage();
        // A point near the left edge at half height, where the button's fill is seen and not its
        // label.
        EXPECT_EQ(action.pixelColor(6, action.height() / 2).rgb(), Theme::coral.resolve(scheme).rgb());
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The focus is put on the clearing button, the case in which Return would be most likely to
    // press it.
    sheet->actionButton()->setFocus();
    QCoreApplication::sendEvent(sheet, &enter);
    // Leaves time for a wrong clearing to happen before its absence is checked.
    spin(100);
    EXPECT_FALSE(screen().historyCleared());
    sheet->actionButton()->click();
    // The recorder goes on writing right after the confirmation.
    record(20);
    // The readings above were handed over before the clearing was known to be done. That tests the
    // order: what came before the confirmation goes, what came after stays.
    ASSERT_TRUE(waitFor([&] { return screen().historyCleared(); }, 10000));
    EXPECT_TRUE(screen().clearedLine()->isVisibleTo(&screen()));
    // 36 readings came before and 4 after, from 20 seconds in steps of 5, so 4 must remain. A
    // result of 0 would mean that new readings were erased, and 40 that none were.
    EXPECT_EQ(rows(HistoryTable::samples), 4);  // what came after, only
    for (HistoryTable t : {HistoryTable::minutes, HistoryTable::minuteApps, HistoryTable::days, HistoryTable::episodes,
                           HistoryTable::alerts}) {
        EXPECT_EQ(rows(t), 0) << rawValue(t);
    }
    EXPECT_EQ(rows(HistoryTable::cleans), 1);  // the cleanup log stays
    // 12 more readings make 4 + 12 = 16. They also carry the time since the clearing past a full
    // minute, so the per-minute table fills again.
    record(60);
    EXPECT_EQ(rows(HistoryTable::samples), 16);
    EXPECT_GT(rows(HistoryTable::minutes), 0);
}

TEST_F(ClearHistory, CancellingLeavesHistoryAsItWas)
{
    record(60);
    ASSERT_EQ(rows(HistoryTable::samples), 12);
    click(screen().clearButton());
    ConfirmSheet* sheet = screen().clearConfirmation();
    ASSERT_TRUE(sheet);
    sheet->cancelButton()->click();
    // A clearing would run in the background, so it gets time to show before the rows are counted
    // again.
    spin(100);
    EXPECT_EQ(rows(HistoryTable::samples), 12);
    EXPECT_FALSE(screen().historyCleared());
    EXPECT_FALSE(screen().clearedLine()->isVisibleTo(&screen()));
}

#include "SettingsScreenTest.moc"
