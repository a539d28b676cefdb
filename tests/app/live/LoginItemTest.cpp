/*
 * Checks how the application registers itself to start at login, by writing, reading and removing
 * an autostart desktop entry under a temporary configuration folder. The fixture builds a fake
 * install tree and an environment that points to it, and the tests compare three things: the file
 * on disk, the status derived from it, and the opt-out flag in the defaults. An explicit choice
 * goes through set(), which throws on failure, while ensureRegistered() plays the part of a launch
 * and respects earlier choices.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/live/LoginItem.h"
#include "app/live/UserDefaults.h"
#include "probe/linux/DesktopEntryFile.h"

using namespace lumetry;

namespace {

// Creates the parent folders first and replaces earlier content, so a test can use it to overwrite
// an entry in place.
void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// An install prefix PREFIX/bin/<name> with PREFIX/share/applications/lumetry.desktop.
class InstalledApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name holds a space, quotes, a dollar sign, backticks, a percent sign and a
        // backslash, characters that need quoting or doubling in an Exec line.
        prefix = root.filePath("opt/Lumetry \"$HOME\" `x` 100% back\\slash");
        executable = prefix + "/bin/lumetry";
        writeFile(executable, "#!/bin/sh\n", true);
        writeFile(prefix + "/share/applications/lumetry.desktop", "[Desktop Entry]\n");
        env.executablePath = executable;
        env.configHome = root.filePath("config");
        // Looks at the files on disk, so it has to come after both of them are written.
        env.installed = AppEnvironment::isInstalledExecutable(executable);
    }

    QTemporaryDir root;
    QString prefix;
    QString executable;
    AppEnvironment env;
    UserDefaults defaults{root.filePath("defaults.json")};
};

}  // namespace

TEST_F(InstalledApp, TheInstallLayoutIsRecognisedAndABuildTreeBinaryIsNot)
{
    EXPECT_TRUE(env.installed);
    EXPECT_FALSE(AppEnvironment::isInstalledExecutable(QCoreApplication::applicationFilePath()));
    QFile::remove(prefix + "/share/applications/lumetry.desktop");
    EXPECT_FALSE(AppEnvironment::isInstalledExecutable(executable));
}

TEST_F(InstalledApp, RegisteringWritesAValidEntryAndUnregisteringRemovesIt)
{
    ASSERT_TRUE(env.installed);
    EXPECT_EQ(LoginItem::status(env), LoginItemStatus::notRegistered);
    LoginItem::set(true, env, defaults);
    const QString path = LoginItem::entryPath(env);
    EXPECT_EQ(path, env.configHome + "/autostart/lumetry.desktop");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(LoginItem::status(env), LoginItemStatus::enabled);
    // The fallback is the opposite of the expected value, here and after unregistering, so the
    // check passes only if set() really stored the flag.
    EXPECT_FALSE(defaults.boolValue(LoginItem::optedOutKey, true));

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) {
        // A missing validator fails the test instead of skipping it, so the entry can't go
        // unchecked unnoticed.
        ADD_FAILURE() << "desktop-file-validate is not installed (package desktop-file-utils)";
    } else {
        QProcess validate;
        validate.start(validator, {path});
        ASSERT_TRUE(validate.waitForFinished(20000));
        EXPECT_EQ(validate.exitCode(), 0)
            << validate.readAllStandardOutput().toStdString() << validate.readAllStandardError().toStdString();
        // The validator may print warnings and still exit with 0. The output is still there to
        // read, because the message above is only built on failure.
        EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty());
    }

    LoginItem::set(false, env, defaults);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(LoginItem::status(env), LoginItemStatus::notRegistered);
    EXPECT_TRUE(defaults.boolValue(LoginItem::optedOutKey, false));
}

TEST_F(InstalledApp, TheShellSplitsTheExecLineBackIntoTheExactPath)
{
    LoginItem::set(true, env, defaults);
    const auto entry = DesktopEntryFile::read(QFile::encodeName(LoginItem::entryPath(env)).toStdString(), {});
    ASSERT_TRUE(entry);
    // Undo the field-code doubling and let a POSIX shell parse the quoted word:
    // the quoting rules of Exec are those of the shell inside double quotes.
    QString exec = QString::fromStdString(entry->exec);
    exec.replace("%%", "%");
    QProcess shell;
    // printf prints its arguments without a separator, so a path that the shell split into several
    // words would come back without its spaces and fail the comparison.
    shell.start("/bin/sh", {"-c", "printf '%s' " + exec});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), executable);
}

TEST_F(InstalledApp, EnsureRegisteredFollowsTheOptOut)
{
    const QString path = LoginItem::entryPath(env);
    LoginItem::ensureRegistered(env, defaults);  // first launch, no flag
    EXPECT_TRUE(QFile::exists(path));

    LoginItem::set(false, env, defaults);
    LoginItem::ensureRegistered(env, defaults);
    EXPECT_FALSE(QFile::exists(path));

    LoginItem::set(true, env, defaults);
    // Only the file goes, the flag still says registered; the next launch has to write the entry
    // again.
    QFile::remove(path);
    LoginItem::ensureRegistered(env, defaults);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(InstalledApp, AFailingRegistrationThrowsAndKeepsTheFlag)
{
    // Set beforehand, because a registration that succeeds would turn it to false; the flag
    // staying true shows that the failure came first.
    defaults.setValue(LoginItem::optedOutKey, true);
    // A file where the autostart folder should be.
    writeFile(env.configHome + "/autostart", "not a folder");
    EXPECT_THROW(LoginItem::set(true, env, defaults), LoginItemError);
    EXPECT_TRUE(defaults.boolValue(LoginItem::optedOutKey, false));
    LoginItem::ensureRegistered(env, defaults);  // silent
}

TEST_F(InstalledApp, ABuildTreeBinaryNeverWritesTheEntry)
{
    // Keeps the configuration folder of the installed application, so both share one entry path
    // and could overwrite each other's entry.
    AppEnvironment build = env;
    build.executablePath = QCoreApplication::applicationFilePath();
    build.installed = AppEnvironment::isInstalledExecutable(build.executablePath);
    ASSERT_FALSE(build.installed);

    LoginItem::ensureRegistered(build, defaults);
    EXPECT_THROW(LoginItem::set(true, build, defaults), LoginItemError);
    EXPECT_FALSE(QFile::exists(LoginItem::entryPath(build)));
    EXPECT_FALSE(defaults.value(LoginItem::optedOutKey).isValid());
    EXPECT_EQ(LoginItem::status(build), LoginItemStatus::notFound);

    // Nor does it remove the installed application's entry.
    LoginItem::set(true, env, defaults);
    EXPECT_THROW(LoginItem::set(false, build, defaults), LoginItemError);
    EXPECT_TRUE(QFile::exists(LoginItem::entryPath(env)));
}

TEST_F(InstalledApp, AnEntryWhoseProgramIsGoneIsRegisteredAgain)
{
    const QString path = LoginItem::entryPath(env);
    // A well-formed entry for a program that doesn't exist gives notFound, not notRegistered, and
    // that difference lets the launch below replace it.
    writeFile(path, LoginItem::entryText(root.filePath("gone/lumetry")).toUtf8());
    EXPECT_EQ(LoginItem::status(env), LoginItemStatus::notFound);
    LoginItem::ensureRegistered(env, defaults);
    EXPECT_EQ(LoginItem::status(env), LoginItemStatus::enabled);
}

TEST_F(InstalledApp, AnEntryTurnedOffInTheDesktopSettingsIsNeverWrittenOver)
{
    const QString path = LoginItem::entryPath(env);
    const QString entry = LoginItem::entryText(executable);
    const QString turnedOff[] = {
        QString(entry).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false"),
        entry + "Hidden=true\n",
    };
    for (const QString& text : turnedOff) {
        writeFile(path, text.toUtf8());
        EXPECT_EQ(LoginItem::status(env), LoginItemStatus::notRegistered);
        // No opt-out flag is stored in this test, so the content of the entry alone has to hold
        // the launch back.
        LoginItem::ensureRegistered(env, defaults);  // the next launch
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
        EXPECT_EQ(LoginItem::status(env), LoginItemStatus::notRegistered);
    }
    // Turning it on in this app is the user's own choice again.
    LoginItem::set(true, env, defaults);
    EXPECT_EQ(LoginItem::status(env), LoginItemStatus::enabled);
}
