#include "probe/AppDataFolder.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "probe/DataFolderError.h"
#include "probe/LockFile.h"
#include "tests/probe/TempDir.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/support/FileMode.h"

namespace lumetry {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::TempDir;

TEST(AppDataFolderTest, ApplicationSupportPrefersAbsoluteXdgDataHome)
{
    using AppDataFolder::applicationSupport;
    EXPECT_EQ(applicationSupport("/data/home", "/home/me"), "/data/home");
    EXPECT_EQ(applicationSupport("relative/data", "/home/me"), "/home/me/.local/share");
    EXPECT_EQ(applicationSupport("", "/home/me/"), "/home/me/.local/share");
    EXPECT_EQ(applicationSupport(std::nullopt, "/home/me"), "/home/me/.local/share");
    // No usable $HOME: the password database still names a home.
    EXPECT_FALSE(applicationSupport(std::nullopt, std::nullopt).empty());
}

// The config and state homes are looked up as the data home is: the
// variable when it is absolute, else the usual spot in the home folder.
TEST(AppDataFolderTest, ConfigAndStateHomesPreferAnAbsoluteVariable)
{
    using Lookup = std::string (*)(std::optional<std::string_view>, std::optional<std::string_view>);
    const std::vector<std::pair<Lookup, std::string>> homes = {{AppDataFolder::configHome, "/.config"},
                                                               {AppDataFolder::stateHome, "/.local/state"}};
    for (const auto& [lookup, usual] : homes) {
        EXPECT_EQ(lookup("/home/me/.cache/conf", "/home/me"), "/home/me/.cache/conf");
        EXPECT_EQ(lookup("relative/conf", "/home/me"), "/home/me" + usual);
        EXPECT_EQ(lookup("", "/home/me/"), "/home/me" + usual);
        EXPECT_EQ(lookup(std::nullopt, "/home/me"), "/home/me" + usual);
        EXPECT_EQ(lookup(std::nullopt, std::nullopt), AppDataFolder::userHome(std::nullopt) + usual);
    }
}

// An absolute $HOME wins over the password database, as it does for the data
// home: both must name the same folder.
TEST(AppDataFolderTest, HomeIsAnAbsoluteHomeVariableElseThePasswordEntry)
{
    using AppDataFolder::userHome;
    EXPECT_EQ(userHome("/scratch/home"), "/scratch/home");
    EXPECT_EQ(userHome("/scratch/home//"), "/scratch/home");
    EXPECT_EQ(userHome("/"), "/");
    const std::string entry = userHome(std::nullopt);
    ASSERT_TRUE(entry.starts_with('/'));
    EXPECT_EQ(userHome("relative"), entry);
    EXPECT_EQ(userHome(""), entry);
    EXPECT_EQ(AppDataFolder::applicationSupport(std::nullopt, "relative"), entry + "/.local/share");
}

TEST(AppDataFolderTest, UrlJoinsWithOneSlash)
{
    EXPECT_EQ(AppDataFolder::url("/d"), "/d/Lumetry");
    EXPECT_EQ(AppDataFolder::url("/d/"), "/d/Lumetry");
    EXPECT_EQ(AppDataFolder::formerUrl("/d"), "/d/Quillfen");
}

TEST(AppDataFolderTest, OnlyFormerFolderIsMovedWithItsContents)
{
    TempDir d;
    d.write("Quillfen/history.sqlite", "rows");
    EXPECT_EQ(AppDataFolder::migrate(d.str()), DataFolderMove::move);
    EXPECT_FALSE(fs::exists(d / "Quillfen"));
    EXPECT_EQ(slurp(d / "Lumetry/history.sqlite"), "rows");
    // A second start finds nothing left to move.
    EXPECT_EQ(AppDataFolder::migrate(d.str()), DataFolderMove::nothingToMove);
}

TEST(AppDataFolderTest, BothFoldersAreKept)
{
    TempDir d;
    d.write("Quillfen/old.txt", "old");
    d.write("Lumetry/new.txt", "new");
    EXPECT_EQ(AppDataFolder::migrate(d.str()), DataFolderMove::keepBoth);
    EXPECT_EQ(slurp(d / "Quillfen/old.txt"), "old");
    EXPECT_EQ(slurp(d / "Lumetry/new.txt"), "new");
    EXPECT_FALSE(fs::exists(d / "Lumetry/old.txt"));
}

TEST(AppDataFolderTest, WhatCountsAsPresent)
{
    {  // a plain file of the former name is no former folder
        TempDir d;
        d.write("Quillfen", "file");
        EXPECT_EQ(AppDataFolder::migrate(d.str()), DataFolderMove::nothingToMove);
        EXPECT_TRUE(fs::is_regular_file(d / "Quillfen"));
    }
    {  // a dangling link at the new name still counts as something there
        TempDir d;
        d.mkdir("Quillfen");
        d.symlink("nowhere", "Lumetry");
        EXPECT_EQ(AppDataFolder::migrate(d.str()), DataFolderMove::keepBoth);
        EXPECT_TRUE(fs::is_directory(d / "Quillfen"));
    }
    {  // an empty folder at the new name is never replaced
        TempDir d;
        d.write("Quillfen/a", "a");
        d.mkdir("Lumetry");
        EXPECT_EQ(AppDataFolder::migrate(d.str()), DataFolderMove::keepBoth);
        EXPECT_TRUE(fs::exists(d / "Quillfen/a"));
    }
    {  // nothing at all, and an empty base
        TempDir d;
        EXPECT_EQ(AppDataFolder::migrate(d.str()), DataFolderMove::nothingToMove);
        EXPECT_EQ(AppDataFolder::migrate(""), DataFolderMove::nothingToMove);
    }
}

TEST(AppDataFolderTest, FailedMoveThrowsTheSystemDescription)
{
    TempDir d;
    d.mkdir("Quillfen");
    try {
        AppDataFolder::migrate(d.str(), [](const char*, const char*) { return EACCES; });
        FAIL() << "no error";
    } catch (const DataFolderError& e) {
        EXPECT_STREQ(e.what(), "Permission denied");
    }
    EXPECT_TRUE(fs::is_directory(d / "Quillfen"));
    EXPECT_FALSE(fs::exists(d / "Lumetry"));
}

TEST(AppDataFolderTest, CreateMakesPrivateFolders)
{
    TempDir d;
    ::umask(022);
    std::string made = AppDataFolder::create(d / "xdg/data");
    EXPECT_EQ(made, d / "xdg/data/Lumetry");
    for (const std::string& p : {d / "xdg", d / "xdg/data", made}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    EXPECT_EQ(AppDataFolder::create(d / "xdg/data"), made);  // already there
    d.write("blocked/Lumetry", "a file in the way");
    EXPECT_THROW(AppDataFolder::create(d / "blocked"), DataFolderError);
}

// The data folder holds the history and the lock a running Lumetry answers
// at: one of ours that group or others may enter or read, or that its owner
// may not enter or write in, made by hand or restored, is made 0700 when it
// is opened. What is not a folder
// of ours (a link to one, another user's) is left as it is.
TEST(AppDataFolderTest, AnExistingDataFolderIsMadeItsOwnersAlone)
{
    TempDir d;
    const struct {
        mode_t mode;
        const char* after;
    } modes[] = {
        {0755, "0700"}, {0750, "0700"}, {0705, "0700"}, {0701, "0700"}, {0710, "0700"}, {0770, "0700"},
        {0700, "0700"}, {0500, "0700"}, {0600, "0700"}, {0640, "0700"}, {0666, "0700"}, {0000, "0700"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(std::to_string(m.mode));
        const std::string base = d / ("home-" + std::to_string(m.mode));
        d.mkdir("home-" + std::to_string(m.mode) + "/Lumetry");
        ASSERT_EQ(::chmod((base + "/Lumetry").c_str(), m.mode), 0);
        ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
        EXPECT_EQ(AppDataFolder::create(base), base + "/Lumetry");
        EXPECT_EQ(test::modeOf(base + "/Lumetry"), m.after);
        // Only the data folder: the folders above are the user's to set.
        EXPECT_EQ(test::modeOf(base), "0755");
    }

    d.mkdir("elsewhere");
    ASSERT_EQ(::chmod((d / "elsewhere").c_str(), 0755), 0);
    d.symlink(d / "elsewhere", "linked/Lumetry");
    EXPECT_EQ(AppDataFolder::create(d / "linked"), d / "linked/Lumetry");
    EXPECT_EQ(test::modeOf(d / "elsewhere"), "0755");

    if (::getuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    d.mkdir("theirs/Lumetry");
    ASSERT_EQ(::chown((d / "theirs/Lumetry").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((d / "theirs/Lumetry").c_str(), 0755), 0);
    EXPECT_EQ(AppDataFolder::create(d / "theirs"), d / "theirs/Lumetry");
    EXPECT_EQ(test::modeOf(d / "theirs/Lumetry"), "0755");
    struct stat st {};
    ASSERT_EQ(::stat((d / "theirs/Lumetry").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
}

// A data folder its owner may not enter or write in, as a hand or a restore
// may leave it, would stop the launch at its lock ("Permission denied"): it
// is made 0700, also for a user who isn't root, whom such a folder keeps
// out, and the lock is then taken in it.
TEST(AppDataFolderTest, ADataFolderItsOwnerCantUseIsMadeUsable)
{
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    for (const mode_t mode : {mode_t(0600), mode_t(0500), mode_t(0000)}) {
        SCOPED_TRACE(std::to_string(mode));
        TempDir d;
        ASSERT_EQ(::chmod(d.str().c_str(), 0755), 0);
        d.mkdir("home/Lumetry");
        const std::string base = d / "home";
        testing::giveToNobody(base);
        ASSERT_EQ(::chmod((base + "/Lumetry").c_str(), mode), 0);
        const int answer = testing::asNobody([&] {
            try {
                AppDataFolder::create(base);
            } catch (const DataFolderError&) {
                return 1;
            }
            LockFile lock(base + "/Lumetry/lumetry.lock");
            return lock.tryLock() == LockFile::Result::taken ? 0 : 2;
        });
        EXPECT_EQ(answer, 0) << "1: refused, 2: the lock couldn't be taken";
        EXPECT_EQ(test::modeOf(base + "/Lumetry"), "0700");
    }
}

}  // namespace
}  // namespace lumetry
