/*
 * Pins down which app rows may not be quit and the exact sentence given for each refusal. Rows go
 * straight into QuitPolicy::refusal, and an empty optional means the quit may go ahead. The first
 * test passes the Mac set of essential names, so its results are the same on any platform; the
 * second leaves that argument out and so tests the build's own default.
 */
#include <gtest/gtest.h>

#include "core/health/QuitPolicy.h"

namespace lumetry {
namespace {

AppUsage row(std::string name, std::string detail, AppCategory category, std::vector<std::int32_t> pids)
{
    return AppUsage{.id = "proc:" + name, .name = name, .detail = detail, .category = category, .pids = pids};
}

TEST(QuitPolicy, Sentences)
{
    struct Case {
        AppUsage app;
        std::optional<std::string> expected;
    };
    const std::string partOfSystem =
        " is part of the system. Quitting it can log you out or it starts again straight away.";
    // Order matters here: the Lumetry row is also a system row and its name is in the essential
    // set, yet its own sentence must win.
    const std::vector<Case> cases{
        {row("Foo", "foo", AppCategory::other, {}), "Lumetry can't tell which processes belong to Foo."},
        {row("Lumetry", "x", AppCategory::system, {5, 99}), "This is Lumetry. Use Quit Lumetry in its tray panel."},
        {row("Screen drawing", "WindowServer", AppCategory::other, {3}), "Screen drawing" + partOfSystem},
        {row("Finder", "/System/Finder.app", AppCategory::other, {3}), "Finder" + partOfSystem},
        {row("Thing", "thing", AppCategory::system, {3}), "Thing" + partOfSystem},
        {row("Safari", "com.apple.Safari", AppCategory::browsers, {3}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuitPolicy::refusal(c.app, 99, QuitPolicy::macEssentials()), c.expected) << c.app.name;
}

TEST(QuitPolicy, EssentialRows)
{
    EXPECT_EQ(QuitPolicy::macEssentials(),
              (std::unordered_set<std::string>{"Finder", "Dock", "WindowServer", "loginwindow", "SystemUIServer",
                                               "ControlCenter", "kernel_task", "launchd", "Lumetry"}));
    // A Linux build refuses the desktop's own session processes.
    for (const char* name : {"gnome-shell", "Xorg", "plasmashell", "systemd"}) {
        // The row's name is "Desktop", so a match can only come from the process name in detail.
        EXPECT_TRUE(QuitPolicy::refusal(row("Desktop", name, AppCategory::other, {3}), 99)) << name;
    }
    EXPECT_FALSE(
        QuitPolicy::refusal(row("firefox-esr", "/usr/lib/firefox-esr/firefox-esr", AppCategory::browsers, {3}), 99));
}

}  // namespace
}  // namespace lumetry
