#include "probe/disk/RunningSetReader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

ProcessSample process(std::int32_t pid, std::string name, std::vector<std::string> args)
{
    ProcessSample p;
    p.pid = pid;
    p.name = std::move(name);
    p.arguments = std::move(args);
    return p;
}

TEST(RunningSetReader, InterpretersAlsoNameTheScriptTheyRun)
{
    const auto names = RunningSetReader::processNames({
        process(1, "node", {"node", "/usr/lib/node_modules/npm/bin/npm-cli.js", "install"}),
        process(2, "node", {"/usr/bin/node", "--max-old-space-size=4096", "/usr/bin/npx", "tsc"}),
        process(3, "python3.12", {"python3", "/usr/bin/pip", "install", "x"}),
        process(4, "python3", {"python3", "-m", "pip", "download"}),
        process(5, "Firefox", {"/usr/lib/firefox/firefox"}),
        process(6, "bash", {"bash"}),
        process(7, "cargo", {"cargo", "/tmp/not-a-script"}),
    });
    const std::set<std::string> expected = {"node", "npm-cli.js", "npx", "python3.12", "pip",
                                            "python3", "firefox", "bash", "cargo"};
    EXPECT_EQ(names, expected);
}

TEST(RunningSetReader, DesktopIDsFromTheProcessEnvironment)
{
    using namespace std::string_literals;
    testing::TempTree t;
    t.dir("proc/10");
    t.dir("proc/11");
    const std::string env1 = "A=1\0GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.Nautilus.desktop\0"s;
    std::ofstream(t.path("proc/10/environ"), std::ios::binary) << env1;
    const std::string env2 = "FLATPAK_ID=com.Slack.Slack\0HOME=/x\0"s;
    std::ofstream(t.path("proc/11/environ"), std::ios::binary) << env2;
    const auto ids = RunningSetReader::desktopIDs({process(10, "nautilus", {}), process(11, "slack", {}),
                                                   process(12, "gone", {})},
                                                  t.path("proc"));
    EXPECT_EQ(ids, (std::set<std::string>{"org.gnome.nautilus", "com.slack.slack"}));
}

}  // namespace
}  // namespace lumetry
