#include <gtest/gtest.h>

#include <map>

#include "core/health/AppGrouper.h"
#include "core/health/ProcessCatalog.h"

namespace lumetry {
namespace {

TEST(ProcessCatalog, MacRowsAsWritten) {
    const CatalogProfile& mac = ProcessCatalog::macProfile();
    EXPECT_EQ(mac.known.size(), 30u);
    EXPECT_EQ(mac.categories.size(), 51u);
    std::map<AppCategory, int> perCategory;
    for (const auto& [name, category] : mac.categories) ++perCategory[category];
    EXPECT_EQ(perCategory, (std::map<AppCategory, int>{{AppCategory::browsers, 10},
                                                        {AppCategory::developer, 17},
                                                        {AppCategory::ai, 5},
                                                        {AppCategory::communication, 10},
                                                        {AppCategory::media, 9}}));
    EXPECT_EQ(mac.interpreters.size(), 12u);
    EXPECT_EQ(mac.developerPrefixes, (std::vector<std::string>{"/usr/local/", "/opt/homebrew/", "/Library/Developer/"}));
    EXPECT_EQ(mac.systemPrefixes, (std::vector<std::string>{"/System/", "/usr/", "/bin/", "/sbin/", "/Library/Apple/"}));
    EXPECT_EQ(mac.known.at("kernel_task"),
              (KnownProcess{"macOS kernel",
                            "The core of macOS. High CPU here usually means macOS is cooling the Mac down by holding work back."}));
    EXPECT_EQ(mac.known.at("com.apple.WebKit.GPU").name, "Web graphics");
    EXPECT_EQ(mac.categoryOverrides.at("com.apple.WebKit.WebContent"), AppCategory::browsers);
}

TEST(ProcessCatalog, CategoryRulesInOrder) {
    const CatalogProfile& mac = ProcessCatalog::macProfile();
    struct Case {
        std::string name, processName, path;
        bool python;
        AppCategory expected;
    };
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
        EXPECT_EQ(ProcessCatalog::category(c.name, c.processName, c.path, c.python, mac), c.expected)
            << c.name << " " << c.processName << " " << c.path;
    }
    EXPECT_TRUE(ProcessCatalog::isFrameworkPython("/x/Python.app/Contents/MacOS/Python"));
    EXPECT_FALSE(ProcessCatalog::isFrameworkPython("/usr/bin/python3"));
}

// On Linux every program lives under /usr/: only system service folders may
// make an app part of the system.
TEST(ProcessCatalog, LinuxProfileGroupsADesktop) {
    const CatalogProfile& linuxRows = ProcessCatalog::linuxProfile();
    EXPECT_EQ(&ProcessCatalog::active(), &linuxRows);
    auto usage = [](std::int32_t pid, std::string name, std::string path, std::vector<std::string> args = {}) {
        return ProcessUsage{.sample = ProcessSample{.pid = pid, .name = name, .path = path, .arguments = args}};
    };
    std::map<std::string, AppUsage> rows;
    for (const AppUsage& a : AppGrouper::group(
             {usage(1, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr"),
              usage(2, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr"),
              usage(3, "gnome-shell", "/usr/bin/gnome-shell"), usage(4, "kthreadd", ""),
              usage(5, "python3.11", "/usr/bin/python3.11", {"/usr/bin/python3", "app.py"}),
              usage(6, "gedit", "/usr/bin/gedit"), usage(7, "upowerd", "/usr/libexec/upowerd"),
              usage(8, "code", "/usr/share/code/code")},
             {}, linuxRows)) {
        rows.emplace(a.id, a);
    }
    EXPECT_EQ(rows.at("proc:firefox-esr").category, AppCategory::browsers);
    EXPECT_EQ(rows.at("proc:firefox-esr").processCount, 2);
    EXPECT_EQ(rows.at("proc:gnome-shell").category, AppCategory::system);
    EXPECT_EQ(rows.at("proc:gnome-shell").name, "GNOME desktop");
    EXPECT_EQ(rows.at("proc:kthreadd").name, "Linux kernel");
    EXPECT_EQ(rows.at("pid:5").detail, "python3 app.py");
    EXPECT_EQ(rows.at("proc:gedit").category, AppCategory::other);
    EXPECT_EQ(rows.at("proc:upowerd").category, AppCategory::system);
    EXPECT_EQ(rows.at("proc:code").category, AppCategory::developer);
}

}  // namespace
}  // namespace lumetry
