/*
 * Checks, on pure path strings, the rules that decide whether something under a home folder may be
 * deleted, what warning goes with it and how a refusal is worded. Tables of cases run through
 * small helpers that compare the reason or the caution text exactly, under a Mac profile that
 * ignores letter case and a Linux one that doesn't. Later tests build the list of protected places
 * from the homes in use and hand it to a Judge, whose answers must agree with the same rules. The
 * walk test compares step-by-step answers with whole-path ones; it sets the folder names held by
 * UserDirs, so its fixture clears them afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "core/base/PathParts.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRules.h"
#include "core/storage/UserDirs.h"

namespace lumetry {
namespace {

// One row of a verdict table, filled by position: path, expected refusal, home, symlink flag,
// resolved path. A row that needs a later field must spell out the ones before it, so {path,
// reason, "", true} is a symlink under the default home.
struct VerdictCase {
    std::string path;
    std::optional<std::string> refusal;  // none: allowed
    // Empty means the table's default home, so a row can't express a home that really is empty.
    // The tests check that case with a direct call to verdict.
    std::string home = "";
    bool isSymlink = false;
    // Where the path really leads. The rules judge this target too: "/Users/me/data" alone is
    // allowed, but with "/Users/me/.ssh" here it is refused for the keys.
    std::optional<std::string> resolved = std::nullopt;
};

// Runs each row through the free verdict function with the same extras and profile, and goes on
// after a mismatch so that one run reports all the bad rows. The extras are further paths to
// protect, on top of the built-in rules.
void expectVerdicts(const std::vector<VerdictCase>& cases, const std::string& defaultHome,
                    const std::vector<std::string>& extras, PathProfile profile)
{
    for (const VerdictCase& c : cases) {
        const std::string home = c.home.empty() ? defaultHome : c.home;
        const auto got = RemovalRules::verdict(c.path, home, c.isSymlink, c.resolved, extras, profile);
        // Reduced to the bare reason text so that it compares with the row's optional string; an
        // allowed path becomes nullopt on both sides.
        const std::optional<std::string> reason = got ? std::optional<std::string>(got->reason) : std::nullopt;
        // The home is printed as well because the same path can stand in several rows with
        // different homes.
        EXPECT_EQ(reason, c.refusal) << "path " << c.path << " home " << home;
    }
}

const std::optional<std::string> allowed = std::nullopt;
// Turns a reason constant into the optional string a row holds. It makes its own copy, so the row
// doesn't depend on the view it was given.
std::optional<std::string> because(std::string_view reason) { return std::string(reason); }

using namespace RemovalRules;

TEST(RemovalRulesMac, SpecifiedVerdicts)
{
    // The extras use capitals while some rows don't: "quillfen" must still match "Quillfen" under
    // the Mac profile. They match whole path components, so "Lumetry Backup" is not covered by
    // "Lumetry".
    const std::vector<std::string> extras = {"/Applications/Lumetry.app",
                                             "/Users/me/Library/Application Support/Lumetry",
                                             "/Users/me/Library/Application Support/Quillfen"};
    // The rows pin which rule wins as well as which rule exists. A path with ".." is invalid even
    // when it would land back in the home, and a symlink is refused wherever it points. A main or
    // shared folder is refused as itself while its contents may go: "Application Support" is kept
    // but "Application Support/Slack" is allowed. Keychains, Trash, .ssh and Biome are refused
    // with everything below them. "/Users/mel" shows that the home is matched by components, not
    // by text prefix.
    expectVerdicts(
        {
            {"/Users/me/Documents/link", because(shortcutReason), "", true},
            {"/Users/me/a/../Documents/x", because(invalidReason)},
            {"/Users/me/../me/Downloads/file", because(invalidReason)},
            {"/users/ME/documents", because(mainFolderReason)},
            {"/Users/me/LIBRARY/keychains/login.keychain-db", because(passwordsReason)},
            {"/Users/me/Library/Keychains", because(passwordsReason)},
            {"/Users/me/", because(homeReason)},
            {"/Users/me", because(homeReason)},
            {"/Users/mel", because(outsideHomeReason)},
            {"/Users", because(outsideHomeReason)},
            {"/etc/hosts", because(outsideHomeReason)},
            {"/Users/me/Library", because(mainFolderReason)},
            {"/Users/me/Applications", because(mainFolderReason)},
            {"/Users/me/Library/Caches", allowed},
            {"/Users/me/Library/Caches/com.apple.Safari/x", allowed},
            {"/Users/me/Library/Application Support", because(sharedReason)},
            {"/Users/me/Library/Mobile Documents", because(sharedReason)},
            {"/Users/me/Library/CloudStorage", because(sharedReason)},
            {"/Users/me/Library/Application Support/Slack", allowed},
            {"/Users/me/Library/Containers/com.apple.Safari", because(builtInReason)},
            {"/Users/me/Library/Group Containers/group.com.apple.notes", because(builtInReason)},
            {"/Users/me/Library/Containers/com.apple.Safari/Data/x", because(builtInReason)},
            {"/Users/me/Library/Mobile Documents/com~apple~CloudDocs", allowed},
            {"/Users/me/Library/Biome", because(systemNeedsReason)},
            {"/Users/me/Library/Biome/streams/x", because(systemNeedsReason)},
            {"/Users/me/Library/Daemon Containers/x", because(systemNeedsReason)},
            {"/Users/me/Library/Application Support/Lumetry", because(neededReason)},
            {"/Users/me/Library/Application Support/Lumetry/history.sqlite", because(neededReason)},
            {"/Users/me/Library/Application Support/quillfen", because(neededReason)},
            {"/Users/me/Library/Application Support/Lumetry Backup", allowed},
            {"/Users/me/.Trash", because(trashReason)},
            {"/Users/me/.Trash/old.zip", because(trashReason)},
            {"/Users/me/.ssh", because(keysReason)},
            {"/Users/me/.ssh/id_ed25519", because(keysReason)},
            {"/Users/me/.gnupg/pubring.kbx", because(keysReason)},
            {"/Users/me/Documents/report.pdf", allowed},
            {"/Users/me/code", allowed},
            // A real folder that resolves outside home.
            {"/Users/me/data", because(outsideHomeReason), "", false, "/Volumes/Disk/data"},
            {"/Users/me/data", allowed, "", false, "/Users/me/data"},
            {"/Users/me/data", because(keysReason), "", false, "/Users/me/.ssh"},
        },
        "/Users/me", extras, PathProfile::mac);
}

TEST(RemovalRulesMac, RootAsProtectedExtraCoversEverything)
{
    // The path is an ordinary folder that would be allowed without extras. With "/" among them,
    // each path lies inside an extra, so the answer must be a refusal and not an extra that is
    // quietly skipped.
    EXPECT_EQ(verdict("/Users/me/code", "/Users/me", false, std::nullopt, {"/"}, PathProfile::mac),
              RemovalRefusal{std::string(neededReason)});
}

// Mended: a home of "/" or "" refuses all, and spelling never dodges a rule.
TEST(RemovalRulesMac, MendedCases)
{
    // Two kinds of odd spelling are told apart here. Doubled slashes and "." parts are smoothed
    // away before the rules apply, so "/Users/me/./." is the home itself and "/Users/me/./" works
    // as a home. A "..", a relative path or a NUL byte is refused as invalid, in the resolved path
    // too. A home with one of those, or a home that is the root, contains nothing, so each path
    // tried against it counts as outside. The explicit lengths, 22 and 10, keep the text from
    // ending at the NUL.
    expectVerdicts(
        {
            {"/etc/hosts", because(outsideHomeReason), "/"},
            {"/Users/me/Documents/x", because(outsideHomeReason), "/"},
            {"/usr", because(outsideHomeReason), "//"},
            {"/Users/me/x", because(outsideHomeReason), "/Users/me/.."},
            {"/Users/me/./Documents", because(mainFolderReason)},
            {"/Users/me//Library///Keychains/x", because(passwordsReason)},
            {"/Users/me/Library/./Biome", because(systemNeedsReason)},
            {"/Users/me/./.", because(homeReason)},
            {"/Users/me/Documents/x", allowed, "/Users/me/./"},
            {"/Users/me/x", because(invalidReason), "", false, "/Users/me/a/../.ssh"},
            // A relative path or a NUL byte reads differently to a system call.
            {"Users/me/Documents/x", because(invalidReason)},
            {"Users/me/Downloads", because(invalidReason)},
            {std::string("/Users/me/Documents\0/x", 22), because(invalidReason)},
            {"/Users/me/x", allowed, "", false, "/Users/me/y"},
            {"/Users/me/x", because(invalidReason), "", false, "Users/me/y"},
            {"/Users/me/Documents/x", because(outsideHomeReason), "Users/me"},
            {"/Users/me/Documents/x", because(outsideHomeReason), std::string("/Users/me\0", 10)},
        },
        "/Users/me", {}, PathProfile::mac);
    // Called directly because the table helper would replace an empty home with its default.
    EXPECT_EQ(verdict("/etc", "", false, std::nullopt, {}, PathProfile::mac),
              RemovalRefusal{std::string(outsideHomeReason)});
}

// An extra protects the folder it names, however it is spelled.
TEST(RemovalRulesMac, ExtrasProtectWhatTheyName)
{
    // Unlike the path being judged, an extra may contain "..", which is worked out: "x/../Lumetry"
    // protects "Lumetry" and leaves "x" deletable. Refusing such an extra would silently drop its
    // protection.
    const std::vector<std::string> extras = {"/Users/me/Library/Application Support/x/../Lumetry",
                                             "//Users/me/./Apps//Lumetry.app/"};
    // Protection reaches down from an extra, not up. "/Users/me/Apps" is allowed although a
    // protected app lies in it, so a caller that deletes whole folders can't rely on this verdict
    // alone to spare what is inside.
    expectVerdicts(
        {
            {"/Users/me/Library/Application Support/Lumetry", because(neededReason)},
            {"/Users/me/Library/Application Support/lumetry/history.sqlite", because(neededReason)},
            {"/Users/me/Library/Application Support/x", allowed},
            {"/Users/me/Apps/Lumetry.app", because(neededReason)},
            {"/Users/me/Apps", allowed},
        },
        "/Users/me", extras, PathProfile::mac);
    // ".." never climbs above the root.
    EXPECT_EQ(verdict("/Users/me/x", "/Users/me", false, std::nullopt, {"/../../Users/me/x"}, PathProfile::mac),
              RemovalRefusal{std::string(neededReason)});
}

// The Linux counterpart of the Mac verdict table, with exact letter case. It also pins rules that
// hold without extras, such as the Lumetry and Quillfen folders in .local/share.
TEST(RemovalRulesLinux, Verdicts)
{
    // Two of these lie outside the home. "/srv/data/Lumetry" is still refused as outside the home
    // rather than as needed, which shows that the home check comes before the extras.
    const std::vector<std::string> extras = {"/usr/bin/lumetry", "/home/me/xdg/Lumetry", "/srv/data/Lumetry"};
    // Depth matters in many rows. ".local/state" is refused as a shared folder while "wireplumber"
    // inside it may go, but "Trash" is refused together with "files/old.zip" below it. Exact names
    // cut both ways: "documents" is an ordinary folder here, and "/home/ME" is someone else's
    // home.
    expectVerdicts(
        {
            // Caches, logs and tool caches may go.
            {"/home/me/.cache", allowed},
            {"/home/me/.cache/mozilla", allowed},
            {"/home/me/.local/state/wireplumber", allowed},
            {"/home/me/.npm/_cacache", allowed},
            {"/home/me/.cargo/registry/cache", allowed},
            {"/home/me/.gradle/caches", allowed},
            {"/home/me/code/app/node_modules", allowed},
            {"/home/me/.var/app/org.mozilla.firefox", allowed},
            {"/home/me/.config/Slack", allowed},
            // The places that must stay.
            {"/home/me", because(homeReason)},
            {"/home/me/Documents", because(mainFolderReason)},
            {"/home/me/Videos", because(mainFolderReason)},
            {"/home/me/.config", because(mainFolderReason)},
            {"/home/me/.local", because(mainFolderReason)},
            {"/home/me/.local/share", because(sharedReason)},
            {"/home/me/.local/state", because(sharedReason)},
            {"/home/me/.var", because(sharedReason)},
            {"/home/me/.var/app", because(sharedReason)},
            {"/home/me/snap", because(sharedReason)},
            {"/home/me/.local/share/Trash", because(trashReason)},
            {"/home/me/.local/share/Trash/files/old.zip", because(trashReason)},
            {"/home/me/.ssh", because(keysReason)},
            {"/home/me/.ssh/id_ed25519", because(keysReason)},
            {"/home/me/.gnupg", because(keysReason)},
            {"/home/me/.pki/nssdb", because(keysReason)},
            {"/home/me/.local/share/keyrings", because(passwordsReason)},
            {"/home/me/.local/share/keyrings/login.keyring", because(passwordsReason)},
            {"/home/me/.password-store/mail.gpg", because(passwordsReason)},
            {"/home/me/.local/share/Lumetry", because(neededReason)},
            {"/home/me/.local/share/Lumetry/history.sqlite", because(neededReason)},
            {"/home/me/.local/share/Quillfen", because(neededReason)},
            {"/home/me/.local/share/Lumetry Backup", allowed},
            {"/home/me/xdg/Lumetry/space-map.json", because(neededReason)},
            {"/home/me/.config/dconf/user", because(linuxSystemNeedsReason)},
            {"/home/me/.config/systemd/user", because(linuxSystemNeedsReason)},
            {"/home/me/.local/share/flatpak", because(linuxSystemNeedsReason)},
            {"/etc", because(outsideHomeReason)},
            {"/usr/bin", because(outsideHomeReason)},
            {"/var/lib/dpkg", because(outsideHomeReason)},
            {"/boot", because(outsideHomeReason)},
            {"/", because(outsideHomeReason)},
            {"/srv/data/Lumetry", because(outsideHomeReason)},
            {"/home/other/.cache", because(outsideHomeReason)},
            {"/home/mel", because(outsideHomeReason)},
            {"/home/me/link", because(shortcutReason), "", true},
            {"/home/me/data", because(outsideHomeReason), "", false, "/mnt/disk/data"},
            // Names compare exactly: another spelling is another folder.
            {"/home/ME/.cache/x", because(outsideHomeReason)},
            {"/home/me/documents", allowed},
            {"/home/me/.SSH-notes", allowed},
            // Spelling never dodges a rule.
            {"/home/me/./.ssh", because(keysReason)},
            {"/home/me//.local/share//Trash/", because(trashReason)},
            {"/home/me/.cache/../.ssh", because(invalidReason)},
            {"/home/me/./Documents/.", because(mainFolderReason)},
            // A home of "/" or "" refuses everything.
            {"/etc/passwd", because(outsideHomeReason), "/"},
            {"/home/me/.cache/x", because(outsideHomeReason), "/"},
            {"/home/me/.cache/x", because(outsideHomeReason), "/./"},
            {"/home/me/.cache/x", because(outsideHomeReason), "home/me"},
            {"home/me/.cache/x", because(invalidReason)},
            {std::string("/home/me/Documents\0/x", 21), because(invalidReason)},
        },
        "/home/me", extras, PathProfile::linuxHome);
    // Extras compare exactly, after "." and ".." are resolved.
    const std::vector<std::string> odd = {"/home/me/apps/../.local/lumetry-data/", "/home/me/bin//lumetry"};
    // The first extra works out to "/home/me/.local/lumetry-data", so "apps" itself stays free.
    // The second matches "bin/lumetry" but not "bin/Lumetry", since this profile doesn't fold
    // case.
    expectVerdicts(
        {
            {"/home/me/.local/lumetry-data/history.sqlite", because(neededReason)},
            {"/home/me/bin/lumetry", because(neededReason)},
            {"/home/me/bin/Lumetry", allowed},
            {"/home/me/apps", allowed},
        },
        "/home/me", odd, PathProfile::linuxHome);
    // The empty home again needs a direct call, this time for the Linux rules.
    EXPECT_EQ(verdict("/home/me/.cache/x", "", false, std::nullopt, {}, PathProfile::linuxHome),
              RemovalRefusal{std::string(outsideHomeReason)});
}

// A path and the full warning expected for it; nullopt means that nothing is said. A caution is
// separate from a refusal: the home folder has no caution though its deletion is refused.
struct CautionCase {
    std::string path;
    std::optional<std::string> caution;
};

// Stands in for the lookup of an installed app's display name. It knows one exact name, so a test
// passes only if the rules strip suffixes such as ".plist" before they ask.
std::optional<std::string> knowsNotes(const std::string& name)
{
    if (name == "com.example.Notes") return "Notes App";
    return std::nullopt;
}

// Builds the general warning for an app's data. The name occurs three times in the text, so a test
// that uses this helper checks that the same display name is used throughout.
std::string appCaution(const std::string& name)
{
    return name + " keeps its data here. Deleting it resets " + name +
           ", so you may lose its settings, sign-ins or saved work. Quit " + name + " first.";
}

// These sentences are compared word for word, so a change of wording in the rules must be made
// here too.
const std::string photos = "This is your Photos library. Deleting it removes your photos from the Photos app.";
const std::string music = "This is your Music library. Deleting it removes your songs from the Music app.";
const std::string orb = "OrbStack keeps its machines and containers here. Deleting it removes them.";
const std::string history = "This is the project's change history. Your code stays, but past versions are lost.";
const std::string cloud = "This is in iCloud Drive. Deleting it also removes it from iCloud on your other devices.";

TEST(RemovalRulesMac, Cautions)
{
    // The special libraries, .git and iCloud Drive have their own texts, which also apply to
    // anything deeper inside them. Caches, logs and build output get none. For other Library
    // entries the app's name is derived from the entry: "com.example.Notes.plist" loses its
    // suffix, then gives its last dotted part, "Notes".
    const std::vector<CautionCase> cases = {
        {"/Users/me", std::nullopt},
        {"/Users", std::nullopt},
        {"/Users/me/Pictures/Photos Library.photoslibrary", photos},
        {"/Users/me/Pictures/Old.PhotosLibrary/originals/x.heic", photos},
        {"/Users/me/Music/Music", music},
        {"/Users/me/music/music/Media", music},
        {"/Users/me/Music/Old.musiclibrary", music},
        {"/Users/me/.orbstack", orb},
        {"/Users/me/.orbstack/data", orb},
        {"/Users/me/code/app/.git", history},
        {"/Users/me/code/app/.git/objects", history},
        {"/Users/me/Library", std::nullopt},
        {"/Users/me/Library/Caches/com.example", std::nullopt},
        {"/Users/me/Library/Logs/x", std::nullopt},
        {"/Users/me/Library/Developer/Xcode/DerivedData/App-abc", std::nullopt},
        {"/Users/me/Library/Mobile Documents/com~apple~CloudDocs/x", cloud},
        {"/Users/me/Library/Preferences/com.example.Notes.plist", appCaution("Notes")},
        {"/Users/me/Library/Saved Application State/com.example.Notes.savedState", appCaution("Notes")},
        {"/Users/me/Library/Slack", appCaution("Slack")},
        {"/Users/me/Library/Application Support/Slack/x", appCaution("Slack")},
        {"/Users/me/Documents/report.pdf", std::nullopt},
    };
    for (const CautionCase& c : cases) {
        // With no lookup the name has to come from the path alone.
        EXPECT_EQ(caution(c.path, "/Users/me", nullptr, PathProfile::mac), c.caution) << c.path;
    }
    // The name looked up is that of the folder directly under Containers, not "Data", the last
    // part of the path. What the lookup returns replaces the derived "Notes".
    EXPECT_EQ(caution("/Users/me/Library/Containers/com.example.Notes/Data", "/Users/me", knowsNotes, PathProfile::mac),
              appCaution("Notes App"));
    // The lookup matches only "com.example.Notes", so getting "Notes App" proves that ".plist" was
    // removed before the call.
    EXPECT_EQ(
        caution("/Users/me/Library/Preferences/com.example.Notes.plist", "/Users/me", knowsNotes, PathProfile::mac),
        appCaution("Notes App"));
}

TEST(RemovalRulesLinux, Cautions)
{
    // An app's folder is found at a different depth in each place: directly under .config and
    // snap, and below .var/app, where "org.mozilla.firefox" is shortened to "firefox". Deeper
    // paths keep the app's name, so "Steam/steamapps" warns about Steam. The pnpm store sits among
    // app data yet gets no warning, and the photo library rule belongs to the Mac profile alone.
    const std::vector<CautionCase> cases = {
        {"/home/me/.config/Slack", appCaution("Slack")},
        {"/home/me/.var/app/org.mozilla.firefox", appCaution("firefox")},
        {"/home/me/.local/share/Steam/steamapps", appCaution("Steam")},
        {"/home/me/snap/firefox", appCaution("firefox")},
        {"/home/me/.local/share/pnpm/store/v3", std::nullopt},
        {"/home/me/.cache/mozilla", std::nullopt},
        {"/home/me/code/app/.git", history},
        {"/home/me/.config", std::nullopt},
        {"/home/me/Pictures/Photos Library.photoslibrary", std::nullopt},
    };
    for (const CautionCase& c : cases) {
        EXPECT_EQ(caution(c.path, "/home/me", nullptr, PathProfile::linuxHome), c.caution) << c.path;
    }
}

// Looks for a place using Place's own equality. The tests ask for membership rather than compare
// whole lists, so the order of places, and further rows, don't matter to them.
bool has(const std::vector<Place>& list, const Place& place)
{
    return std::find(list.begin(), list.end(), place) != list.end();
}

TEST(RemovalRulesLinux, PlacesNameEveryProtectedFolderAndThoseOfTheHomesInUse)
{
    // An empty Homes means that the data, config and state homes are at their usual spots. The
    // trailing slash must not leak into the results, which the comparison with the list for
    // "/home/me" further down confirms.
    const auto usual = places("/home/me/", Homes{}, PathProfile::linuxHome);
    // The first flag tells how far a place reaches: false refuses the folder and what is in it,
    // true refuses the folder itself and leaves its contents to the other rules.
    EXPECT_TRUE(has(usual, {"/home/me/.local/share/Trash", std::string(trashReason), false}));
    EXPECT_TRUE(has(usual, {"/home/me/.ssh", std::string(keysReason), false}));
    EXPECT_TRUE(has(usual, {"/home/me/Documents", std::string(mainFolderReason), true}));
    EXPECT_TRUE(has(usual, {"/home/me/.config/dconf", std::string(linuxSystemNeedsReason), false}));
    // The homes in use at their usual spots.
    EXPECT_TRUE(has(usual, {"/home/me/.local/share", std::string(sharedReason), true, true, false}));
    EXPECT_TRUE(has(usual, {"/home/me/.config", std::string(mainFolderReason), true, true, false}));
    EXPECT_TRUE(has(usual, {"/home/me/.local/state", std::string(sharedReason), true, true, false}));
    // Each listed place lies strictly below the home. Neither the home itself nor anything outside
    // it is listed, as the verdict refuses those by its own checks.
    EXPECT_FALSE(
        std::any_of(usual.begin(), usual.end(), [](const Place& p) { return !p.path.starts_with("/home/me/"); }));
    // Named at their usual spots, the homes are the same places.
    EXPECT_EQ(places("/home/me", Homes{"/home/me/.local/share", "/home/me/.config/", "/home/me/.local/state"},
                     PathProfile::linuxHome),
              usual);
    // Without a home there is nothing to build places from, so a data home given on its own adds
    // none.
    EXPECT_TRUE(places("", Homes{"/data/me"}, PathProfile::linuxHome).empty());
}

// Each home in use protects, wherever it is, what its usual spot does, with
// the same reasons; the usual spots stay protected too.
TEST(RemovalRulesLinux, WhatAHomesUsualSpotHoldsIsProtectedInTheHomeInUse)
{
    const std::string needs(linuxSystemNeedsReason);
    // A set of homes and some of the places it must produce. The label and the path go into the
    // failure message, because several cases check the same usual spots.
    struct Case {
        const char* what;
        Homes homes;
        std::vector<Place> named;
    };
    // A moved home carries three true flags: it is refused as itself, it is a home in use, and the
    // last one marks that what lies inside it counts as in use too. A moved config home is listed
    // as shared, while its usual spot keeps the main folder reason. Folders inside move along:
    // with the data home at "/data/me", "/data/me/Trash" is protected as
    // "/home/me/.local/share/Trash" is.
    const std::vector<Case> cases = {
        {"a data home elsewhere",
         {.data = "/data/me"},
         {{"/data/me", std::string(sharedReason), true, true, true},
          {"/data/me/Trash", std::string(trashReason), false},
          {"/data/me/keyrings", std::string(passwordsReason), false},
          {"/data/me/Lumetry", std::string(neededReason), false},
          {"/data/me/flatpak", needs, false}}},
        {"the caches as the data home",
         {.data = "/home/me/.cache"},
         {{"/home/me/.cache", std::string(sharedReason), true, true, true},
          {"/home/me/.cache/Trash", std::string(trashReason), false}}},
        {"a config home in the caches",
         {.config = "/home/me/.cache/conf"},
         {{"/home/me/.cache/conf", std::string(sharedReason), true, true, true},
          {"/home/me/.cache/conf/dconf", needs, false},
          {"/home/me/.cache/conf/systemd", needs, false}}},
        {"a state home in the caches",
         {.state = "/home/me/.cache/a/state"},
         {{"/home/me/.cache/a/state", std::string(sharedReason), true, true, true}}},
    };
    for (const Case& c : cases) {
        const auto named = places("/home/me", c.homes, PathProfile::linuxHome);
        for (const Place& place : c.named) EXPECT_TRUE(has(named, place)) << c.what << ": " << place.path;
        for (const Place& place : std::vector<Place>{{"/home/me/.config", std::string(mainFolderReason), true},
                                                     {"/home/me/.config/dconf", needs, false},
                                                     {"/home/me/.local/share/Trash", std::string(trashReason), false},
                                                     {"/home/me/.local/state", std::string(sharedReason), true}}) {
            // A usual spot counts as a home in use only while that home hasn't been moved. With
            // .config set to "/home/me/.cache/conf", "/home/me/.config" must still be listed but
            // with this flag off, while "/home/me/.local/state" keeps it on. The dconf and Trash
            // rows are not homes, so for them it stays false.
            const bool inUse = (place.path == "/home/me/.config" && c.homes.config.empty()) ||
                               (place.path == "/home/me/.local/state" && c.homes.state.empty());
            Place usual = place;
            usual.home = inUse;
            EXPECT_TRUE(has(named, usual)) << c.what << ": " << place.path;
        }
    }
}

// A judge of those places refuses each home as its usual spot is refused,
// and tells what lies in a home in use: a moved home and all inside it, a
// home at its usual spot as itself only (its folders are the catalogue's).
TEST(RemovalRulesLinux, AJudgeKnowsTheHomesInUse)
{
    const std::string home = "/home/me";
    // All three homes are moved into the cache, a place whose contents may otherwise be deleted.
    // Protection there has to come from the list of places, since the usual rules know nothing of
    // these folders.
    const Judge moved(home, {},
                      places(home, Homes{"/home/me/.cache/share", "/home/me/.cache/conf", "/home/me/.cache/state"},
                             PathProfile::linuxHome),
                      PathProfile::linuxHome);
    const Judge usual(home, {}, places(home, Homes{}, PathProfile::linuxHome), PathProfile::linuxHome);
    // One path put to both judges. The refusal is the one expected from the judge with moved
    // homes; the two flags are the answers to inHomeInUse from each.
    struct Case {
        std::string path;
        std::optional<std::string> refusal;
        bool inMoved;
        bool inUsual;
    };
    // Being in a home in use and being refused are separate answers: "conf/autostart" may be
    // deleted yet lies in a moved home. "confx" shows that the match is by whole component, and
    // ".cache" that the parent of a home is not in it. The old ".config" stays refused after the
    // move though it no longer counts as in use, and ".config/dconf" is false for the usual judge
    // because a home at its usual spot counts as itself only.
    const std::vector<Case> cases = {
        {"/home/me/.cache/conf", std::string(sharedReason), true, false},
        {"/home/me/.cache/conf/dconf/user", std::string(linuxSystemNeedsReason), true, false},
        {"/home/me/.cache/conf/Lumetry", std::nullopt, true, false},
        {"/home/me/.cache/conf/autostart", std::nullopt, true, false},
        {"/home/me/.cache/state", std::string(sharedReason), true, false},
        {"/home/me/.cache/state/wireplumber", std::nullopt, true, false},
        {"/home/me/.cache/share", std::string(sharedReason), true, false},
        {"/home/me/.cache/share/keyrings", std::string(passwordsReason), true, false},
        {"/home/me/.cache/share/applications", std::nullopt, true, false},
        {"/home/me/.cache/confx", std::nullopt, false, false},
        {"/home/me/.cache", std::nullopt, false, false},
        {"/home/me/.config", std::string(mainFolderReason), false, true},
        {"/home/me/.config/dconf", std::string(linuxSystemNeedsReason), false, false},
        {"/home/me/.local/share", std::string(sharedReason), false, true},
        {"/home/me/.local/share/pnpm/store", std::nullopt, false, false},
        {"/home/me/.local/state", std::string(sharedReason), false, true},
    };
    for (const Case& c : cases) {
        const auto got = moved.verdict(c.path);
        EXPECT_EQ(got ? std::optional(got->reason) : std::nullopt, c.refusal) << c.path;
        EXPECT_EQ(moved.inHomeInUse(c.path), c.inMoved) << c.path;
        EXPECT_EQ(usual.inHomeInUse(c.path), c.inUsual) << c.path;
    }
    // Only the homes handed in count: the rules alone know none.
    EXPECT_FALSE(Judge(home, {}, PathProfile::linuxHome).inHomeInUse("/home/me/.local/share"));
}

TEST(RemovalRulesLinux, AJudgeRefusesMorePlacesAsTheirOwnRule)
{
    // The last two rows must have no effect. If "/" were taken at its word, "docs/letter.txt" and
    // "dots/share" would be refused below; both are expected to be allowed. This differs from "/"
    // given as an extra, which does cover everything.
    const std::vector<Place> more = {{"/home/me/dots/share/Trash", std::string(trashReason), false},
                                     {"/home/me/dots/docs", std::string(mainFolderReason), true},
                                     {"/", "covers everything", false},
                                     {"relative", "never matches", false}};
    const Judge judge("/home/me", {}, more, PathProfile::linuxHome);
    // Paths are tidied before they meet the added places, so "share//Trash/./files/x" is inside
    // the trash. The ".." row is invalid even though it would lead to a refused place, because
    // that check comes before the places.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/home/me/dots/share/Trash", std::string(trashReason)},
        {"/home/me/dots/share//Trash/./files/x", std::string(trashReason)},
        {"/home/me/dots/docs", std::string(mainFolderReason)},
        {"/home/me/dots/docs/letter.txt", std::nullopt},
        {"/home/me/dots/share", std::nullopt},
        {"/home/me/dots/share/../share/Trash", std::string(invalidReason)},
    };
    for (const auto& [path, reason] : cases) {
        const auto got = judge.verdict(path);
        EXPECT_EQ(got ? std::optional(got->reason) : std::nullopt, reason) << path;
    }
}

TEST(RemovalRulesLinux, AppDataInHomeDotFoldersGetsTheAppCaution)
{
    // The name in the warning is the folder's name without its leading dot: ".mozilla" gives
    // "mozilla", and so does a profile folder two levels below it. Being a dot folder isn't enough
    // to earn a warning, as ".mozillas" and ".cargo" show.
    const std::vector<CautionCase> cases = {
        {"/home/me/.mozilla", appCaution("mozilla")},
        {"/home/me/.mozilla/firefox/abc.default-release", appCaution("mozilla")},
        {"/home/me/.thunderbird/xyz.default/Mail", appCaution("thunderbird")},
        {"/home/me/.steam/steam", appCaution("steam")},
        {"/home/me/.local/state/wireplumber", appCaution("wireplumber")},  // a folder per app
        {"/home/me/.local/state/wireplumber/stream-properties", appCaution("wireplumber")},
        {"/home/me/.mozillas", std::nullopt},        // no catalogue row
        {"/home/me/.local/bin/tool", std::nullopt},  // a main folder, not one app's
        {"/home/me/.local/lib/python3/site.py", std::nullopt},
        {"/home/me/.cargo/registry/index", std::nullopt},  // developer data, not app data
        {"/home/me/.cache/thumbnails", std::nullopt},
        {"/home/me/.ollama/models", std::nullopt},
    };
    for (const CautionCase& c : cases) {
        EXPECT_EQ(caution(c.path, "/home/me", nullptr, PathProfile::linuxHome), c.caution) << c.path;
    }
    // Answers to "thunderbird" without the dot, so the test fails if the lookup is asked for
    // ".thunderbird".
    const AppNameLookup named = [](const std::string& name) -> std::optional<std::string> {
        if (name == "thunderbird") return "Thunderbird";
        return std::nullopt;
    };
    EXPECT_EQ(caution("/home/me/.thunderbird", "/home/me", named, PathProfile::linuxHome), appCaution("Thunderbird"));
}

TEST(RemovalRules, TablesHaveTheSpecifiedSizes)
{
    // Catches a row that is lost or added by accident. Whoever changes a table on purpose has to
    // change its count here as well.
    const Tables& mac = tables(PathProfile::mac);
    EXPECT_EQ(mac.topLevel.size(), 9u);
    EXPECT_EQ(mac.shared.size(), 6u);
    EXPECT_EQ(mac.systemNeeds.size(), 6u);
    EXPECT_EQ(mac.builtIn.size(), 8u);
    // Compares addresses, not contents: with no argument the Linux tables themselves must come
    // back, not an equal copy.
    EXPECT_EQ(&tables(), &tables(PathProfile::linuxHome));
}

// A walk down a tree judges each folder from its parent's standing and its
// name wherever it can; every answer must be the one the whole path gets,
// also past protected places, catalogue rows and main folders that lie deep.
struct WalkCase {
    // One path given as the folder names to step through. The two expectations describe the final
    // folder; the steps on the way are checked against the whole-path answers instead.
    PathProfile profile;
    std::vector<std::string> names;  // below the home folder
    std::optional<std::string> lastRefusal;
    // What the folder catalogue says, independently of the refusal. A folder inside the protected
    // "own" is refused and yet cleanable, because it lies in the cache.
    bool lastCleanable;
};

// Joins the groups into one list of names, so that a long run of filler folders can stand between
// the names a case is about.
std::vector<std::string> walkNames(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> names;
    for (const auto& part : parts) names.insert(names.end(), part.begin(), part.end());
    return names;
}

std::vector<std::string> repeated(std::size_t count, const std::string& name = "d")
{
    return std::vector<std::string>(count, name);
}

struct WalkHome : ::testing::Test {
    // The names given to UserDirs::use outlast the test body, so they are cleared here, where it
    // also happens if the test ends early. Left in place, they could change the main folders that
    // later tests see.
    ~WalkHome() override { UserDirs::use({}, "/home/me"); }
};

TEST_F(WalkHome, AWalkDownAnswersForEachFolderAsItsWholePathDoes)
{
    // Gives ".cache" followed by 41 folders named "m". The cases with 41, 61 and 63 of them stop
    // at this downloads folder or pass through it, so the number must stay in step with them.
    std::string deepDownloads = "/home/me/.cache";
    for (int i = 0; i < 41; ++i) deepDownloads += "/m";
    // The number of "d" folders before "own" must equal the repeated(25) of the cases below. A
    // different count would put the protected folder where the walk doesn't pass.
    const std::vector<std::string> extras = {
        "/home/me/.cache/keep/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/own", "/usr/bin/lumetry"};
    // Placed in the same way at the depths of repeated(19) and repeated(23). The first refuses
    // what is inside it as well; the second refuses itself alone, so the walk must drop the
    // refusal again one step further down.
    const std::vector<Place> more = {
        {"/home/me/.cache/p/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/trash", std::string(trashReason), false},
        {"/home/me/.cache/q/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/shared", std::string(sharedReason), true},
    };
    const auto mac = PathProfile::mac;
    const auto linux_ = PathProfile::linuxHome;
    // The long runs of filler make sure that a standing can be carried far below the point where a
    // rule applied. Order matters in the project cases: "node_modules" followed by ".git" and
    // ".git" followed by "node_modules" end differently. "own2" checks that a place deep down
    // doesn't catch a longer name that starts the same way.
    const std::vector<WalkCase> cases = {
        // Project folders named anywhere, deep inside a cache and outside one.
        {linux_, walkNames({{".cache"}, repeated(60), {"node_modules", ".git", "objects"}}), allowed, false},
        {linux_, walkNames({{".cache"}, repeated(60), {".git", "x", "node_modules", "pkg"}, repeated(3)}), allowed,
         true},
        {linux_, walkNames({{"code"}, repeated(60), {"venv", "lib", ".venv", ".next", ".build", "y"}}), allowed, true},
        {linux_, walkNames({{"code"}, repeated(60), {"node_modules", "z", ".git"}}), allowed, false},
        // Inside the folders apps own, those names are nothing special.
        {linux_, walkNames({{".config", "google-chrome"}, repeated(60), {"node_modules", "x"}}), allowed, false},
        {linux_, walkNames({{".var", "app", "org.tool"}, repeated(60), {".git", "node_modules"}}), allowed, false},
        {linux_, walkNames({{".local", "share", "pnpm", "store"}, repeated(60), {".git", "n"}}), allowed, true},
        // Protected places, at their usual depth and deep down.
        {linux_, walkNames({{".local", "share", "Trash", "files"}, repeated(60)}), because(trashReason), false},
        {linux_, walkNames({{".ssh"}, repeated(60)}), because(keysReason), false},
        {linux_, walkNames({{".cache", "keep"}, repeated(25), {"own"}, repeated(20)}), because(neededReason), true},
        {linux_, walkNames({{".cache", "keep"}, repeated(25), {"own2"}, repeated(60)}), allowed, true},
        {linux_, walkNames({{".cache", "p"}, repeated(19), {"trash"}, repeated(10)}), because(trashReason), true},
        {linux_, walkNames({{".cache", "q"}, repeated(23), {"shared"}}), because(sharedReason), true},
        {linux_, walkNames({{".cache", "q"}, repeated(23), {"shared", "app"}, repeated(60)}), allowed, true},
        // Main folders under the names the desktop gives them.
        {linux_, walkNames({{"work", "papers", "mine"}}), because(mainFolderReason), false},
        {linux_, walkNames({{"work", "papers", "mine"}, repeated(60), {"node_modules"}}), allowed, true},
        {linux_, walkNames({{".cache"}, repeated(41, "m")}), because(mainFolderReason), false},
        {linux_, walkNames({{".cache"}, repeated(61, "m"), {".git", "node_modules"}}), allowed, true},
        {linux_, walkNames({{".cache"}, repeated(63, "m"), {".git"}, repeated(20, "m")}), allowed, false},
        {linux_, walkNames({{".cache"}, repeated(63, "m")}), allowed, false},
        // Names that aren't one plain component are judged on the whole path.
        {linux_, walkNames({{".cache"}, repeated(60), {".", "x", "..", "y"}}), because(invalidReason), false},
        // A profile that folds letter case.
        {mac, walkNames({{"Library", "Caches"}, repeated(60), {"NODE_MODULES", ".Git", "x"}}), allowed, false},
        {mac, walkNames({{"Library", "Application Support", "Tool"}, repeated(60), {"node_modules"}}), allowed, false},
        {mac, walkNames({{"Library", "Containers", "com.apple.Notes"}, repeated(60)}), because(builtInReason), false},
        {mac, walkNames({{"Library", "Keychains"}, repeated(60)}), because(passwordsReason), false},
        {mac, walkNames({{"Projects"}, repeated(60), {".venv", "LIB"}}), allowed, true},
    };
    // With and without main folders the desktop names deeper than every
    // other place (the downloads inside the cache, say).
    for (const WalkCase& c : cases)
        for (const bool named : {false, true}) {
            // The main folders are set before the judge and the first standings are made, so that
            // these start from the right names. The other branch clears what the previous round
            // left.
            if (named) {
                UserDirs::use({{"DOCUMENTS", "/home/me/work/papers/mine"}, {"DOWNLOAD", deepDownloads}}, "/home/me");
            } else {
                UserDirs::use({}, "/home/me");
            }
            // These walks expect the answers that hold when the desktop names their folders, so
            // they are skipped in the round without names. The size test comes first to keep
            // names[1] within bounds.
            const bool mainFolderCase = c.names.size() > 2 && (c.names[0] == "work" || c.names[1] == "m");
            if (!named && mainFolderCase) continue;
            // The added extras and places all lie outside "/Users/me", so the Mac walks are judged
            // by the profile's own rules.
            const std::string home = c.profile == mac ? "/Users/me" : "/home/me";
            const Judge judge(home, extras, more, c.profile);
            std::string path = home;
            // Both walks start from a standing worked out on the full path of the home; from there
            // each step needs only the parent's standing and one name.
            Judge::Standing rules = judge.standing(path);
            FolderCatalog::Standing catalogue = FolderCatalog::standing(path, home, c.profile);
            std::size_t byName = 0;
            for (const std::string& name : c.names) {
                // Empty when the name alone can't settle the answer, as with "." or "..". Both
                // calls need the parent's standing, so they must run before rules and catalogue
                // are overwritten.
                const auto rulesInside = judge.inside(rules, name);
                const auto catalogueInside = FolderCatalog::inside(catalogue, name, c.profile);
                // Extended before the fallback below, because a full judgement has to see the
                // child's path and not the parent's.
                path = PathParts::child(path, name);
                rules = rulesInside ? *rulesInside : judge.standing(path);
                catalogue = catalogueInside ? *catalogueInside : FolderCatalog::standing(path, home, c.profile);
                // Counts a step only if both the rules and the catalogue managed it by name.
                if (rulesInside && catalogueInside) ++byName;
                // The reference answer, worked out afresh from the full path at each step. A
                // shortcut that goes wrong halfway is thus reported at the folder where it first
                // differs, not just at the end.
                const auto whole = judge.verdict(path);
                EXPECT_EQ(rules.refusal, whole) << path;
                EXPECT_EQ(catalogue.cleanable, FolderCatalog::isCleanable(path, home, c.profile)) << path;
            }
            EXPECT_EQ(rules.refusal ? std::optional<std::string>(rules.refusal->reason) : std::nullopt, c.lastRefusal)
                << path;
            EXPECT_EQ(catalogue.cleanable, c.lastCleanable) << path;
            // The deep part of each walk is judged by names alone.
            if (!rules.refusal) {
                // Without this, an inside that returned nothing each time would pass every
                // comparison through the fallback, and the shortcut would go untested. Refused
                // walks are exempt.
                EXPECT_GT(byName, 10u) << path;
            }
        }
}

// A name in a sentence is shown as the folder list shows it: a line break
// can't split the sentence, nor a direction mark turn the rest of it around.
TEST(RemovalRules, NamesInSentencesAreShownOnOneLineInTheirOwnOrder)
{
    const std::string broken = "caches\nevil";
    // U+202E makes the text after it run from right to left, so this name would look like
    // "aexe.jpg" on screen and hide its real ending.
    const std::string turned = "a\u202Egpj.exe";
    // Covers the sentence builders that take a name, with one of the two bad names each. In the
    // first othersInside call the second argument holds a line break too, as that text must be
    // cleaned just like the path.
    for (const std::string& sentence :
         {RemovalRules::keptSafeInside(broken), RemovalRules::unseenInside(turned), RemovalRules::mountedInside(broken),
          RemovalRules::othersInside(turned, "ro\not"), RemovalRules::markedInside(broken, false),
          RemovalRules::onReadOnlyDisk(turned), RemovalRules::inReadOnlyFolder(broken),
          RemovalRules::inOthersFolder(turned, "x"), RemovalRules::inMarkedFolder(broken, true),
          RemovalRules::stoppedAt(turned, "Permission denied", EACCES)}) {
        EXPECT_EQ(sentence.find('\n'), std::string::npos) << sentence;
        EXPECT_EQ(sentence.find("\u202E"), std::string::npos) << sentence;
    }
    // The bad character is replaced by one question mark rather than dropped, so the reader can
    // tell that something stood there.
    EXPECT_EQ(RemovalRules::keptSafeInside(broken), "It holds “caches?evil”, which Lumetry keeps safe");
    EXPECT_EQ(RemovalRules::quoted(turned), "“a?gpj.exe”");
}

// A delete that stopped says where and what the user can do, by what the
// system answered.
TEST(RemovalRules, AStoppedDeleteSaysWhereAndWhatToDo)
{
    // The error text and the error number are passed separately: the text is shown as given, and
    // the number picks the advice.
    struct Case {
        const char* inside;
        const char* errorText;
        int error;
        const char* sentence;
    };
    // EPERM and EACCES share the advice about the administrator, and EROFS and ENOSYS the one
    // about the disk. EBUSY blames an app, and EIO shows the general advice. With an empty inner
    // path the sentence leaves out "It stopped at" and starts with the error text, so no empty
    // quotes appear.
    const Case cases[] = {
        {"large/stuck.png", "Operation not permitted", EPERM,
         "It stopped at “large/stuck.png”: Operation not permitted; remove it as the administrator, then clean again"},
        {"a", "Permission denied", EACCES,
         "It stopped at “a”: Permission denied; remove it as the administrator, then clean again"},
        {"a", "Read-only file system", EROFS,
         "It stopped at “a”: Read-only file system; its disk doesn't let Lumetry remove it: mount it with write "
         "access, then clean again"},
        {"a", "Function not implemented", ENOSYS,
         "It stopped at “a”: Function not implemented; its disk doesn't let Lumetry remove it: mount it with write "
         "access, then clean again"},
        {"a", "Device or resource busy", EBUSY,
         "It stopped at “a”: Device or resource busy; quit the app using it, then clean again"},
        {"a", "Input/output error", EIO, "It stopped at “a”: Input/output error; remove it yourself, then clean again"},
        {"", "Permission denied", EACCES, "Permission denied; remove it as the administrator, then clean again"},
    };
    for (const Case& c : cases) EXPECT_EQ(RemovalRules::stoppedAt(c.inside, c.errorText, c.error), c.sentence);
}

}  // namespace
}  // namespace lumetry
