/*
 * Covers the user's renamed main folders, from the text of the user-dirs file to their effect. The
 * first test checks the parser alone, line form by line form. The second puts parsed folders in
 * force through UserDirs::use and asks RemovalRules and FolderCatalog about paths. Those two are
 * not handed the folders: they see what use set last, so each test has to clear that shared state
 * again.
 */
#include "core/storage/UserDirs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRules.h"

namespace lumetry {
namespace {

using Folders = std::vector<UserDirs::Folder>;
using namespace std::string_literals;

TEST(UserDirs, ParsesTheAssignmentsOfTheFile)
{
    const std::string home = "/home/me";
    // Each folder is keyed by the name between "XDG_" and "_DIR". Quotes are optional, blanks and
    // a carriage return around the assignment are dropped, doubled slashes and "." parts are
    // folded, and a repeated key keeps its last value. A value that is relative, climbs with "..",
    // leaves its quote open or has text after it yields nothing.
    struct Case {
        // A std::string because one case holds a NUL byte: with its s suffix the literal keeps its
        // full length, where a char pointer would end at the NUL.
        std::string text;
        Folders folders;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", {{"DOCUMENTS", "/home/me/Dokumente"}}},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "  XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"  \r\n",
         {{"DESKTOP", "/home/me/Schreibtisch"}, {"DOWNLOAD", "/home/me/Downloads"}}},
        {"XDG_MUSIC_DIR=\"/srv/music\"", {{"MUSIC", "/srv/music"}}},
        {"XDG_MUSIC_DIR=/srv/music", {{"MUSIC", "/srv/music"}}},
        {"XDG_PICTURES_DIR=\"$HOME/Meine \\\"Bilder\\\"\"", {{"PICTURES", "/home/me/Meine \"Bilder\""}}},
        {"XDG_PICTURES_DIR=\"$HOME//Bilder/./\"", {{"PICTURES", "/home/me/Bilder"}}},
        {"XDG_TEMPLATES_DIR=\"$HOME/\"", {{"TEMPLATES", "/home/me"}}},
        {"XDG_TEMPLATES_DIR=\"$HOME\"", {{"TEMPLATES", "/home/me"}}},
        {"XDG_VIDEOS_DIR=\"$HOME/A\"\nXDG_VIDEOS_DIR=\"$HOME/B\"", {{"VIDEOS", "/home/me/B"}}},
        // Comments, junk and what would not name a folder under a path.
        {"#XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", {}},
        {"XDG_DOCUMENTS_DIR=\"Dokumente\"", {}},
        {"XDG_DOCUMENTS_DIR=\"$HOMEDokumente\"", {}},
        {"XDG_DOCUMENTS_DIR=\"~/Dokumente\"", {}},
        {"XDG_DOCUMENTS_DIR=\"$HOME/../other/Dokumente\"", {}},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente", {}},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\" rm -rf", {}},
        {"XDG_DOCUMENTS_DIR=$HOME/Meine Dokumente", {}},
        {"XDG_DOCUMENTS_DIR=", {}},
        {"XDG_documents_DIR=\"$HOME/Dokumente\"", {}},
        {"DOCUMENTS=\"$HOME/Dokumente\"", {}},
        {"XDG__DIR=\"$HOME/x\"\nXDG_DIR=\"$HOME/y\"", {}},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dok\0umente\""s, {}},
        {"garbage\n\n===\n\"\"", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(UserDirs::parse(c.text, home), c.folders) << c.text;
}

// Sets the user's folders for one test and takes them away after it.
class UsersMainFolders : public ::testing::Test {
protected:
    const std::string home = "/home/me";
    void use(const std::string& text) { UserDirs::use(UserDirs::parse(text, home), home); }
    // Runs after a failed test as well, so no other test in the process sees these folders.
    ~UsersMainFolders() override { UserDirs::use({}, home); }
};

TEST_F(UsersMainFolders, AreRefusedAndExplainedUnderBothNames)
{
    // Cuts a verdict down to its reason; nullopt means that nothing stands against removing the
    // path.
    const auto reason = [&](const std::string& path) -> std::optional<std::string> {
        const auto got = RemovalRules::verdict(path, home, false, std::nullopt, {}, PathProfile::linuxHome);
        return got ? std::optional(got->reason) : std::nullopt;
    };
    const std::optional<std::string> main = std::string(RemovalRules::mainFolderReason);
    EXPECT_EQ(reason("/home/me/Dokumente"), std::nullopt) << "before the file is read";
    EXPECT_EQ(FolderCatalog::explanation("/home/me/Dokumente", home, PathProfile::linuxHome), std::nullopt);

    // Besides two renamed folders this sets three that must add no rule in the home folder: one
    // that is the home folder itself, one outside it, and one under a name that is not a known
    // main folder.
    use("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Files/Schreibtisch\"\n"
        "XDG_PUBLICSHARE_DIR=\"$HOME\"\nXDG_MUSIC_DIR=\"/srv/music\"\nXDG_OTHER_DIR=\"$HOME/Sonstiges\"\n");
    EXPECT_EQ(reason("/home/me/Dokumente"), main);
    EXPECT_EQ(reason("/home/me/Files/Schreibtisch"), main);
    // The English name stays protected next to the renamed one.
    EXPECT_EQ(reason("/home/me/Documents"), main);
    // Only the folder itself is refused. What lies in it, the folder above it and a path that
    // merely starts with the same letters stay removable.
    EXPECT_EQ(reason("/home/me/Dokumente/report.pdf"), std::nullopt);
    EXPECT_EQ(reason("/home/me/Files"), std::nullopt);
    EXPECT_EQ(reason("/home/me/Sonstiges"), std::nullopt);
    EXPECT_EQ(reason("/home/me/Dokumente2"), std::nullopt);
    // PUBLICSHARE points at the home folder too, but the home folder's own reason wins.
    EXPECT_EQ(reason("/home/me"), std::string(RemovalRules::homeReason));
    // The Mac profile folds case and keeps its own names only.
    EXPECT_EQ(RemovalRules::verdict("/home/me/Dokumente", home, false, std::nullopt, {}, PathProfile::mac),
              std::nullopt);

    // The text goes by the key, DOCUMENTS, so both names of the folder are explained alike.
    EXPECT_EQ(FolderCatalog::explanation("/home/me/Dokumente", home, PathProfile::linuxHome), "Documents you saved");
    EXPECT_EQ(FolderCatalog::explanation("/home/me/Files/Schreibtisch", home, PathProfile::linuxHome),
              "Files on your desktop");
    EXPECT_EQ(FolderCatalog::explanation("/home/me/Documents", home, PathProfile::linuxHome), "Documents you saved");
    // Unlike the refusal, the category reaches down to everything below the folder.
    EXPECT_EQ(FolderCatalog::category("/home/me/Dokumente/x/y", home, PathProfile::linuxHome),
              StorageCategory::yourFiles);

    const auto places = RemovalRules::places(home, RemovalRules::Homes{}, PathProfile::linuxHome);
    // The listed places have to include the renamed folder as well, so that the list and the
    // verdicts agree.
    EXPECT_NE(std::find(places.begin(), places.end(),
                        RemovalRules::Place{"/home/me/Dokumente", std::string(RemovalRules::mainFolderReason), true}),
              places.end());
}

}  // namespace
}  // namespace lumetry
