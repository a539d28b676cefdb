/*
 * Pins down the tables that name, explain and categorise processes on macOS and Linux, and the
 * rules that apply them. The Mac tables are checked first by counts and sample rows, then in full
 * against a second copy written out here. After that, single processes go through the category
 * rules, and a small Linux desktop goes through AppGrouper to show what the profile does to
 * finished rows. Changing a Mac row therefore means changing it in the matching expectations too.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/health/AppGrouper.h"
#include "core/health/ProcessCatalog.h"

namespace lumetry {
namespace {

TEST(ProcessCatalog, MacRowsAsWritten)
{
    // The Mac profile is asked for by name, so its rows can be checked on a machine where another
    // profile is active.
    const CatalogProfile& mac = ProcessCatalog::macProfile();
    EXPECT_EQ(mac.known.size(), 30u);
    EXPECT_EQ(mac.categories.size(), 51u);
    std::map<AppCategory, int> perCategory;
    // A category seen for the first time starts at 0. The expected counts 10, 17, 5, 10 and 9 add
    // up to the 51 rows above, so a name moved to another category is noticed even though the
    // total stays the same.
    for (const auto& [name, category] : mac.categories) ++perCategory[category];
    EXPECT_EQ(perCategory, (std::map<AppCategory, int>{{AppCategory::browsers, 10},
                                                       {AppCategory::developer, 17},
                                                       {AppCategory::ai, 5},
                                                       {AppCategory::communication, 10},
                                                       {AppCategory::media, 9}}));
    EXPECT_EQ(mac.interpreters.size(), 12u);
    // These are vectors, so the order is checked as well as the content. "/usr/local/" also lies
    // under the system prefix "/usr/", so the two lists overlap and the category rules have to try
    // this one first.
    EXPECT_EQ(mac.developerPrefixes,
              (std::vector<std::string>{"/usr/local/", "/opt/homebrew/", "/Library/Developer/"}));
    EXPECT_EQ(mac.systemPrefixes,
              (std::vector<std::string>{"/System/", "/usr/", "/bin/", "/sbin/", "/Library/Apple/"}));
    // A missing key makes at throw, which fails the test instead of adding an empty row.
    EXPECT_EQ(
        mac.known.at("kernel_task"),
        (KnownProcess{
            "macOS kernel",
            "The core of macOS. High CPU here usually means macOS is cooling the Mac down by holding work back."}));
    EXPECT_EQ(mac.known.at("com.apple.WebKit.GPU").name, "Web graphics");
    // This process runs from a system folder, so without the override its path would make it part
    // of the system.
    EXPECT_EQ(mac.categoryOverrides.at("com.apple.WebKit.WebContent"), AppCategory::browsers);
}

// Every row of the Mac tables, character for character.
TEST(ProcessCatalog, MacRowsVerbatim)
{
    const CatalogProfile& mac = ProcessCatalog::macProfile();
    // The order of rows does not matter in this map, but keys and texts must match exactly. Long
    // texts are split into adjacent literals that the compiler joins without a separator, so the
    // blank before a split, as in "Closing the app ", has to stay.
    const std::unordered_map<std::string, KnownProcess> known{
        {"kernel_task",
         {"macOS kernel",
          "The core of macOS. High CPU here usually means macOS is cooling the Mac down by holding work back."}},
        {"WindowServer",
         {"Screen drawing",
          "Draws everything on your displays. More windows, displays and animations make it busier."}},
        {"VTDecoderXPCService",
         {"Video decoder", "Decodes video for apps. Usually left over from a video call or stream. Closing the app "
                           "that played the video frees it."}},
        {"VTEncoderXPCService",
         {"Video encoder",
          "Encodes video for screen sharing, recording or calls. Ending the call or recording frees it."}},
        {"mds",
         {"Spotlight",
          "Keeps the Spotlight search index up to date. Busy after big file changes or updates, then settles."}},
        {"mds_stores",
         {"Spotlight index",
          "Stores the Spotlight search index. Busy after big file changes or updates, then settles."}},
        {"mdworker_shared",
         {"Spotlight indexer", "Reads files so Spotlight can find them. Busy after big file changes, then settles."}},
        {"corespotlightd", {"Spotlight for apps", "Indexes content from apps so Spotlight can find it."}},
        {"backupd", {"Time Machine", "Runs Time Machine backups. Busy during a backup."}},
        {"photoanalysisd",
         {"Photos analysis",
          "Scans your photo library for faces and scenes. Runs mostly while the Mac is idle and plugged in."}},
        {"photolibraryd", {"Photos library", "Manages the Photos library. Busy while importing or syncing."}},
        {"mediaanalysisd",
         {"Media analysis", "Analyzes photos and videos for search and Live Text. Runs mostly while idle."}},
        {"cloudd", {"iCloud sync", "Syncs iCloud data. Busy while a lot of data uploads or downloads."}},
        {"bird", {"iCloud Drive", "Syncs iCloud Drive files. Busy while files upload or download."}},
        {"fileproviderd", {"File sync", "Syncs cloud folders such as iCloud Drive, Dropbox and Google Drive."}},
        {"softwareupdated", {"Software Update", "Downloads and prepares macOS updates."}},
        {"coreduetd", {"Usage tracking", "Tracks app and device activity for Screen Time and suggestions."}},
        {"trustd", {"Certificate checks", "Checks security certificates for apps and websites."}},
        {"syspolicyd",
         {"App security checks", "Checks apps before they open. Busy after installing or updating apps."}},
        {"XprotectService", {"Malware scan", "Scans files for known malware. Busy after downloads, then settles."}},
        {"launchd", {"Process launcher", "Starts and stops every other process on the Mac."}},
        {"logd", {"System log", "Collects log messages from apps and macOS."}},
        {"sharingd", {"AirDrop and Handoff", "Runs AirDrop, Handoff and other sharing features."}},
        {"bluetoothd", {"Bluetooth", "Runs Bluetooth devices such as headphones, keyboards and mice."}},
        {"coreaudiod", {"Audio", "Plays and records sound for every app."}},
        {"powerd", {"Power management", "Handles sleep, battery and power settings."}},
        {"distnoted", {"App messages", "Passes messages between apps and macOS."}},
        {"nsurlsessiond", {"Background downloads", "Downloads files in the background for apps and macOS."}},
        {"com.apple.WebKit.WebContent",
         {"Web page", "Renders a web page for Safari or an app that shows web content. Closing tabs frees it."}},
        {"com.apple.WebKit.GPU", {"Web graphics", "Draws graphics and video for web pages."}},
    };
    EXPECT_EQ(mac.known, known);

    // Listed by category to be easier to read; the loop below turns it round into the
    // name-to-category form the profile uses.
    const std::map<AppCategory, std::vector<std::string>> names{
        {AppCategory::browsers,
         {"Google Chrome", "Safari", "Firefox", "Arc", "Brave Browser", "Microsoft Edge", "Opera", "Vivaldi", "Orion",
          "Zen"}},
        {AppCategory::developer,
         {"Visual Studio Code", "Code", "Cursor", "Xcode", "Terminal", "iTerm", "iTerm2", "Warp", "Ghostty", "OrbStack",
          "Docker", "Simulator", "Android Studio", "IntelliJ IDEA", "Zed", "Postman", "TablePlus"}},
        {AppCategory::ai, {"Claude", "ChatGPT", "Ollama", "LM Studio", "Perplexity"}},
        {AppCategory::communication,
         {"Slack", "zoom.us", "Microsoft Teams", "Discord", "Messages", "Mail", "WhatsApp", "Telegram", "FaceTime",
          "Microsoft Outlook"}},
        {AppCategory::media,
         {"Spotify", "Music", "TV", "VLC", "IINA", "Photos", "QuickTime Player", "Final Cut Pro", "OBS"}},
    };
    std::unordered_map<std::string, AppCategory> categories;
    for (const auto& [category, list] : names) {
        // emplace keeps the first entry for a repeated name, so a name belongs in one list only.
        for (const std::string& name : list) categories.emplace(name, category);
    }
    EXPECT_EQ(mac.categories, categories);
    // Only plain names are listed. A versioned one such as "python3.11" is not in the set, yet the
    // category rules below still treat it as a developer tool.
    EXPECT_EQ(mac.interpreters, (std::unordered_set<std::string>{"node", "python", "python3", "ruby", "java", "deno",
                                                                 "bun", "php", "perl", "go", "cargo", "swift"}));
}

TEST(ProcessCatalog, CategoryRulesInOrder)
{
    const CatalogProfile& mac = ProcessCatalog::macProfile();
    struct Case {
        std::string name, processName, path;
        bool python;
        AppCategory expected;
    };
    // Most rows fit more than one rule and show which wins. Slack's own name beats its node
    // process, and ruby as an interpreter beats its /usr/ path. The WebKit override beats
    // /System/. logd, a known process, stays system even in /usr/local/bin, where the unknown t
    // becomes a developer tool. In /usr/bin that same t is system, and in a home folder it is
    // other.
    for (const Case& c : std::vector<Case>{
             {"Slack", "node", "/usr/bin/x", false, AppCategory::communication},
             {"x", "ruby", "/usr/bin/ruby", false, AppCategory::developer},
             {"x", "python3.11", "/usr/bin/python3.11", false, AppCategory::developer},
             {"x", "y", "/", true, AppCategory::developer},
             {"x", "com.apple.WebKit.WebContent", "/System/x", false, AppCategory::browsers},
             {"x", "logd", "/usr/local/bin/logd", false, AppCategory::system},
             {"x", "t", "/usr/local/bin/t", false, AppCategory::developer},
             {"x", "t", "/usr/bin/t", false, AppCategory::system},
             {"x", "t", "/Users/me/t", false, AppCategory::other},
             {"slack", "t", "/Users/me/t", false, AppCategory::other},  // names are case-sensitive
         }) {
        // A fresh name, process and path go in each time with the same profile, so the rows do not
        // affect one another and their order is free.
        EXPECT_EQ(ProcessCatalog::category(c.name, c.processName, c.path, c.python, mac), c.expected)
            << c.name << " " << c.processName << " " << c.path;
    }
    // Only the path is given: Python inside a Python.app bundle counts, a plain python3 binary
    // does not.
    EXPECT_TRUE(ProcessCatalog::isFrameworkPython("/x/Python.app/Contents/MacOS/Python"));
    EXPECT_FALSE(ProcessCatalog::isFrameworkPython("/usr/bin/python3"));
}

// On Linux every program lives under /usr/: only system service folders may
// make an app part of the system.
TEST(ProcessCatalog, LinuxProfileGroupsADesktop)
{
    const CatalogProfile& linuxRows = ProcessCatalog::linuxProfile();
    // Compares addresses, not contents: active has to return this very profile. The test therefore
    // holds only where Linux is the active platform.
    EXPECT_EQ(&ProcessCatalog::active(), &linuxRows);
    // Sets just the fields that identify a process; usage figures stay at their defaults because
    // no check below reads them.
    auto usage = [](std::int32_t pid, std::string name, std::string path, std::vector<std::string> args = {}) {
        return ProcessUsage{.sample = ProcessSample{.pid = pid, .name = name, .path = path, .arguments = args}};
    };
    std::map<std::string, AppUsage> rows;
    // Each process stands for one case: two that must merge, two with known names, one of them
    // without a path, a Python script, an ordinary program, a service and an editor.
    for (const AppUsage& a :
         AppGrouper::group({usage(1, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr"),
                            usage(2, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr"),
                            usage(3, "gnome-shell", "/usr/bin/gnome-shell"), usage(4, "kthreadd", ""),
                            usage(5, "python3.11", "/usr/bin/python3.11", {"/usr/bin/python3", "app.py"}),
                            usage(6, "gedit", "/usr/bin/gedit"), usage(7, "upowerd", "/usr/libexec/upowerd"),
                            usage(8, "code", "/usr/share/code/code")},
                           {}, linuxRows)) {
        // Keyed by id, so the checks do not depend on the order in which group returns its rows.
        rows.emplace(a.id, a);
    }
    EXPECT_EQ(rows.at("proc:firefox-esr").category, AppCategory::browsers);
    // Both processes have the same name and path and end up in a single row.
    EXPECT_EQ(rows.at("proc:firefox-esr").processCount, 2);
    // gnome-shell and gedit both live in /usr/bin, yet only the first is system. Its entry among
    // the known processes decides that, not the folder, and also supplies the name "GNOME
    // desktop".
    EXPECT_EQ(rows.at("proc:gnome-shell").category, AppCategory::system);
    EXPECT_EQ(rows.at("proc:gnome-shell").name, "GNOME desktop");
    // The empty path does no harm, since the name alone finds the known entry.
    EXPECT_EQ(rows.at("proc:kthreadd").name, "Linux kernel");
    // A Python process running a script gets a row of its own under its pid, so that different
    // scripts are not merged as one python. The detail shortens the interpreter's path to its file
    // name and keeps the script argument.
    EXPECT_EQ(rows.at("pid:5").detail, "python3 app.py");
    EXPECT_EQ(rows.at("proc:gedit").category, AppCategory::other);
    // /usr/libexec is a service folder, so unlike gedit's /usr/bin it does make the program part
    // of the system.
    EXPECT_EQ(rows.at("proc:upowerd").category, AppCategory::system);
    // The lower-case process name is enough to be recognised on Linux, whereas the Mac table lists
    // "Code".
    EXPECT_EQ(rows.at("proc:code").category, AppCategory::developer);
}

}  // namespace
}  // namespace lumetry
