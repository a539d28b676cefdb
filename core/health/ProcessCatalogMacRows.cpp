// The catalogue rows as written for the Mac. Kept verbatim and tested; a Linux
// build groups with the Linux rows beside them.
#include "core/health/ProcessCatalog.h"

namespace lumetry::ProcessCatalog {

// Supplies the Mac tables, which apply only when a caller passes this profile, since active
// returns the Linux one. Its system prefixes are much wider, with all of /usr/ among them, so the
// earlier checks carry more weight: /usr/bin/python3 would be system by its folder but is
// developer because python3 is an interpreter. A Python inside /System/ with /Python.framework/ in
// its path is developer as well, since that test also runs before the prefixes. An app under
// /Applications/ matches no prefix and is other unless its name is listed.
const CatalogProfile& macProfile() {
    // Keys in categories are compared with the display name, while known, categoryOverrides and
    // interpreters are compared with the process name, so a new row has to use the right kind of
    // name for its table. The web page process com.apple.WebKit.WebContent stands in both known
    // and categoryOverrides: the override is checked first and makes it browsers, while its row in
    // known still holds the explanation. The process com.apple.WebKit.GPU has no override and
    // comes out as system, unless its display name is listed in categories.
    static const CatalogProfile profile{
        .known =
            {
                {"kernel_task", {"macOS kernel", "The core of macOS. High CPU here usually means macOS is cooling the Mac down by holding work back."}},
                {"WindowServer", {"Screen drawing", "Draws everything on your displays. More windows, displays and animations make it busier."}},
                {"VTDecoderXPCService", {"Video decoder", "Decodes video for apps. Usually left over from a video call or stream. Closing the app that played the video frees it."}},
                {"VTEncoderXPCService", {"Video encoder", "Encodes video for screen sharing, recording or calls. Ending the call or recording frees it."}},
                {"mds", {"Spotlight", "Keeps the Spotlight search index up to date. Busy after big file changes or updates, then settles."}},
                {"mds_stores", {"Spotlight index", "Stores the Spotlight search index. Busy after big file changes or updates, then settles."}},
                {"mdworker_shared", {"Spotlight indexer", "Reads files so Spotlight can find them. Busy after big file changes, then settles."}},
                {"corespotlightd", {"Spotlight for apps", "Indexes content from apps so Spotlight can find it."}},
                {"backupd", {"Time Machine", "Runs Time Machine backups. Busy during a backup."}},
                {"photoanalysisd", {"Photos analysis", "Scans your photo library for faces and scenes. Runs mostly while the Mac is idle and plugged in."}},
                {"photolibraryd", {"Photos library", "Manages the Photos library. Busy while importing or syncing."}},
                {"mediaanalysisd", {"Media analysis", "Analyzes photos and videos for search and Live Text. Runs mostly while idle."}},
                {"cloudd", {"iCloud sync", "Syncs iCloud data. Busy while a lot of data uploads or downloads."}},
                {"bird", {"iCloud Drive", "Syncs iCloud Drive files. Busy while files upload or download."}},
                {"fileproviderd", {"File sync", "Syncs cloud folders such as iCloud Drive, Dropbox and Google Drive."}},
                {"softwareupdated", {"Software Update", "Downloads and prepares macOS updates."}},
                {"coreduetd", {"Usage tracking", "Tracks app and device activity for Screen Time and suggestions."}},
                {"trustd", {"Certificate checks", "Checks security certificates for apps and websites."}},
                {"syspolicyd", {"App security checks", "Checks apps before they open. Busy after installing or updating apps."}},
                {"XprotectService", {"Malware scan", "Scans files for known malware. Busy after downloads, then settles."}},
                {"launchd", {"Process launcher", "Starts and stops every other process on the Mac."}},
                {"logd", {"System log", "Collects log messages from apps and macOS."}},
                {"sharingd", {"AirDrop and Handoff", "Runs AirDrop, Handoff and other sharing features."}},
                {"bluetoothd", {"Bluetooth", "Runs Bluetooth devices such as headphones, keyboards and mice."}},
                {"coreaudiod", {"Audio", "Plays and records sound for every app."}},
                {"powerd", {"Power management", "Handles sleep, battery and power settings."}},
                {"distnoted", {"App messages", "Passes messages between apps and macOS."}},
                {"nsurlsessiond", {"Background downloads", "Downloads files in the background for apps and macOS."}},
                {"com.apple.WebKit.WebContent", {"Web page", "Renders a web page for Safari or an app that shows web content. Closing tabs frees it."}},
                {"com.apple.WebKit.GPU", {"Web graphics", "Draws graphics and video for web pages."}},
            },
        .categories =
            {
                {"Google Chrome", AppCategory::browsers}, {"Safari", AppCategory::browsers},
                {"Firefox", AppCategory::browsers}, {"Arc", AppCategory::browsers},
                {"Brave Browser", AppCategory::browsers}, {"Microsoft Edge", AppCategory::browsers},
                {"Opera", AppCategory::browsers}, {"Vivaldi", AppCategory::browsers},
                {"Orion", AppCategory::browsers}, {"Zen", AppCategory::browsers},

                {"Visual Studio Code", AppCategory::developer}, {"Code", AppCategory::developer},
                {"Cursor", AppCategory::developer}, {"Xcode", AppCategory::developer},
                {"Terminal", AppCategory::developer}, {"iTerm", AppCategory::developer},
                {"iTerm2", AppCategory::developer}, {"Warp", AppCategory::developer},
                {"Ghostty", AppCategory::developer}, {"OrbStack", AppCategory::developer},
                {"Docker", AppCategory::developer}, {"Simulator", AppCategory::developer},
                {"Android Studio", AppCategory::developer}, {"IntelliJ IDEA", AppCategory::developer},
                {"Zed", AppCategory::developer}, {"Postman", AppCategory::developer},
                {"TablePlus", AppCategory::developer},

                {"Claude", AppCategory::ai}, {"ChatGPT", AppCategory::ai}, {"Ollama", AppCategory::ai},
                {"LM Studio", AppCategory::ai}, {"Perplexity", AppCategory::ai},

                {"Slack", AppCategory::communication}, {"zoom.us", AppCategory::communication},
                {"Microsoft Teams", AppCategory::communication}, {"Discord", AppCategory::communication},
                {"Messages", AppCategory::communication}, {"Mail", AppCategory::communication},
                {"WhatsApp", AppCategory::communication}, {"Telegram", AppCategory::communication},
                {"FaceTime", AppCategory::communication}, {"Microsoft Outlook", AppCategory::communication},

                {"Spotify", AppCategory::media}, {"Music", AppCategory::media}, {"TV", AppCategory::media},
                {"VLC", AppCategory::media}, {"IINA", AppCategory::media}, {"Photos", AppCategory::media},
                {"QuickTime Player", AppCategory::media}, {"Final Cut Pro", AppCategory::media},
                {"OBS", AppCategory::media},
            },
        .categoryOverrides = {{"com.apple.WebKit.WebContent", AppCategory::browsers}},
        .interpreters = {"node", "python", "python3", "ruby", "java", "deno", "bun", "php", "perl", "go", "cargo",
                         "swift"},
        .developerPrefixes = {"/usr/local/", "/opt/homebrew/", "/Library/Developer/"},
        .systemPrefixes = {"/System/", "/usr/", "/bin/", "/sbin/", "/Library/Apple/"},
    };
    // Each call returns the same constant object, built on the first one, so the tables cannot
    // differ between callers. The order of the prefixes within one list does not matter, because
    // any match in that list gives the same category; what matters is that the developer list is
    // read before the system list. For example, /opt/homebrew/bin/tool is developer,
    // /Library/Apple/tool is system, and /Library/Other/tool matches neither list and is other, as
    // neither has a prefix for /Library/ as a whole.
    return profile;
}

}  // namespace lumetry::ProcessCatalog
