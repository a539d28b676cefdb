/*
 * Runs StorageCheckCommand against a small folder tree and checks its exit status and the text it
 * prints. The fixture lays out a home folder holding a project, a model and a document, and its
 * run method builds an Environment that captures both output streams, fixes the home folder and
 * replaces the trash and flow tests with stubs that log their call. Tests split the captured text
 * into lines, so the expected line counts follow from the files the constructor creates. The
 * parseCount test at the end needs no fixture.
 */
#include "app/entry/StorageCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "core/base/Utf8.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

struct CheckOutcome {
    // Starts at a value no test here expects, so a status that was never set can't pass for a
    // result.
    int status = -1;
    std::string out;
    std::string err;
};

class StorageCheckTest : public ::testing::Test {
protected:
    StorageCheckTest()
    {
        // The sizes are far apart so that the order by size is fixed: models holds 60,000,000
        // bytes, code 8,000,010 and Documents 3,000,000. Changing one shifts the line counts and
        // megabyte figures expected below.
        t.file("home/code/app/package.json", 10);
        t.file("home/code/app/node_modules/dep/lib.bin", 6'000'000);
        t.file("home/code/app/src/main.bin", 2'000'000);
        t.file("home/models/llama.gguf", 60'000'000);
        t.file("home/Documents/a.bin", 3'000'000);
    }
    CheckOutcome run(const std::vector<std::string>& arguments)
    {
        std::ostringstream out, err;
        StorageCheckCommand::Environment env;
        env.home = t.path("home");
        env.out = &out;
        env.err = &err;
        // Reports npm as running, which is what makes the clean plan skip the npm cache instead of
        // listing it.
        env.running = [] { return RunningSet{{}, {"npm"}}; };
        // The stubs return 3 and 4 so that the exit status alone tells which of them ran.
        env.trashTest = [&] {
            calls.push_back("trash");
            return 3;
        };
        env.flowTest = [&] {
            calls.push_back("flow");
            return 4;
        };
        // Copied at each run, so a test has to set progressEvery before it calls run.
        env.progressEvery = progressEvery;
        CheckOutcome r;
        r.status = StorageCheckCommand::run(arguments, env);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        // A final newline adds no empty element and an empty text gives no lines, so the size
        // equals the number of lines printed.
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    TempTree t;
    // Collects across all runs of one test, in call order.
    std::vector<std::string> calls;
    double progressEvery = 5.0;
};

// Every name prints as UTF-8 on its one line: controls, line and paragraph
// separators and bidirectional controls as "?", bytes that aren't UTF-8 (a
// Latin-1 name, stray bytes) as U+FFFD, as --check prints them.
TEST_F(StorageCheckTest, NamesPrintAsUtf8OnTheirLine)
{
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"evil\nname\x1b[31m\xC2\x9B\x9B"
         "0m\u202Egpj.exe",
         "evil?name?[31m?\uFFFD0m?gpj.exe"},
        {"bad\xFF\xFE", "bad\uFFFD\uFFFD"},
        {"lat\xE9n1", "lat\uFFFDn1"},
        {"line\u2028sep", "line?sep"},
        {"para\u2029graph", "para?graph"},
    };
    // Each name becomes a folder of 2,000,000 bytes, so that it is listed as a child of home.
    for (const Case& c : cases) t.file("home/" + c.name + "/a.bin", 2'000'000);
    const CheckOutcome r = run({t.path("home"), "--top", "8"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Utf8::isValid(r.out)) << r.out;
    const auto printed = lines(r.out);
    // One heading, the fixture's three folders and five cases make nine lines, and --top 8 is just
    // enough for the children. A newline printed raw from a name would raise the count.
    ASSERT_EQ(printed.size(), 1u + 3u + std::size(cases)) << r.out;
    for (const Case& c : cases) {
        EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                                [&](const std::string& line) { return line.ends_with("/" + c.shown); }),
                  1)
            << c.shown;
    }
}

TEST_F(StorageCheckTest, TheSystemHomeIsTheTestAccountsHome)
{
    // Tests run with HOME in the build folder; the home lookup honours it, so
    // no test reaches the account running it.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(StorageCheckCommand::systemEnvironment().home, home);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The prefix is the parent of HOME: with HOME at /b/home, a value of /b/cache
        // passes.
        EXPECT_EQ(std::string(value).rfind(std::string(home).substr(0, std::string(home).rfind('/')), 0), 0u)
            << name << "=" << value;
    }
}

TEST_F(StorageCheckTest, ScanWithTopAndRebuild)
{
    const std::string home = t.path("home");
    const auto r = run({home, "--top", "2", "--rebuild"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const auto l = lines(r.out);
    // One scan heading, two children, the plan heading, one project, one rebuildable folder and
    // one model.
    ASSERT_EQ(l.size(), 7u) << r.out;
    // The files add up to 71,000,010 bytes; the pattern accepts 70 to 79 MB and leaves the time
    // and node count open.
    EXPECT_TRUE(std::regex_match(
        l[0], std::regex("scanned " + home + " in [0-9]+\\.[0-9] s, 7[0-9] MB, [0-9]+ nodes, 0 locked")))
        << l[0];
    // Children come largest first, so --top 2 keeps models and code and drops Documents.
    EXPECT_TRUE(std::regex_match(l[1], std::regex("[0-9]+\t" + home + "/models"))) << l[1];
    EXPECT_TRUE(std::regex_match(l[2], std::regex("[0-9]+\t" + home + "/code"))) << l[2];
    EXPECT_TRUE(std::regex_match(
        l[3],
        std::regex("rebuild plan in [0-9]+\\.[0-9]{3} s: 6 MB in 1 folders across 1 projects, nothing was changed")))
        << l[3];
    EXPECT_EQ(l[4], "project\tJavaScript project\t" + home + "/code/app");
    // The plan item is shown relative to home, whereas the project and model lines carry the full
    // path.
    EXPECT_TRUE(l[5].starts_with("6 MB\tcode/app/node_modules\t")) << l[5];
    EXPECT_EQ(l[6], "model\t60 MB\t" + home + "/models/llama.gguf");
}

TEST_F(StorageCheckTest, ProgressLinesGoToStandardError)
{
    // With the fixture's usual 5.0 a scan this short writes nothing to standard error, as
    // ScanWithTopAndRebuild checks.
    progressEvery = 0;  // every report the scanner sends gets a line
    const auto r = run({t.path("home"), "--top", "0"});
    EXPECT_EQ(r.status, 0);
    const auto l = lines(r.err);
    ASSERT_FALSE(l.empty());
    EXPECT_TRUE(std::regex_match(l[0], std::regex("  0 items, 0 MB, " + t.path("home")))) << l[0];
    EXPECT_EQ(lines(r.out).size(), 1u);
}

TEST_F(StorageCheckTest, TopZeroListsNoChildrenNoItemsNoModels)
{
    const auto l = lines(run({t.path("home"), "--rebuild", "--top", "0"}).out);
    // The count limits children, plan items and models but not projects, so the project line stays
    // beside the two headings.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_TRUE(l[1].starts_with("rebuild plan in "));
    EXPECT_TRUE(l[2].starts_with("project\t"));
    // A negative count parses as a number and lists nothing, just as zero does.
    EXPECT_EQ(lines(run({t.path("home"), "--top", "-3"}).out).size(), 1u);
}

TEST_F(StorageCheckTest, MissingFolderFailsOnStandardErrorOnly)
{
    const auto r = run({t.path("nowhere")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "scan failed: The file couldn\u2019t be opened because it doesn\u2019t exist.\n");
}

TEST_F(StorageCheckTest, ArgumentsPickPathAndCount)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
        std::size_t lines;
    };
    const std::string home = t.path("home");
    const std::string docs = t.path("home/Documents");
    // The line count is the heading plus the children listed. Home has three children, so the
    // default of five gives four lines; Documents has one file, which gives two. When --top is
    // repeated with valid counts the later one holds, so 1 then 2 gives three lines.
    const std::vector<Case> cases = {
        {{}, home, 1 + 3},            // home, count 5, three kept children
        {{"--top", "abc"}, home, 4},  // abc is neither count nor path
        {{"--top", ""}, home, 4},
        {{"--top", "3", "--top", "x"}, home, 4},
        {{"--top", "+1"}, home, 2},
        {{"--top", "1", "--top", "2"}, home, 3},
        {{t.path("nowhere"), docs}, docs, 2},  // the last plain argument wins
        {{docs, "--top"}, docs, 2},            // a final --top is ignored
        {{"--unknown", docs}, docs, 2},
    };
    for (const auto& c : cases) {
        const auto r = run(c.arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        const auto l = lines(r.out);
        ASSERT_FALSE(l.empty());
        EXPECT_TRUE(l[0].starts_with("scanned " + c.path + " in ")) << l[0];
        EXPECT_EQ(l.size(), c.lines) << r.out;
    }
}

TEST_F(StorageCheckTest, SwitchesAreTestedInOrderWhereverTheyStand)
{
    // The order of the tests in the command decides, not the order of the arguments: trash comes
    // before flow, and both come before the rebuild and clean plans.
    EXPECT_EQ(run({"--rebuild", "--trash-test"}).status, 3);
    EXPECT_EQ(run({"--clean-plan", "--flow-test"}).status, 4);
    EXPECT_EQ(run({"--flow-test", "--trash-test"}).status, 3);
    // One entry per run shows that the third command stopped after the trash test and did not go
    // on to the flow test.
    EXPECT_EQ(calls, (std::vector<std::string>{"trash", "flow", "trash"}));
}

TEST_F(StorageCheckTest, CleanPlanPrintsEveryGroup)
{
    // Gives the developer caches group something to find; as npm counts as running, it appears as
    // one skipped item and 0 MB.
    t.file("home/.npm/_cacache/index", 10);
    const auto r = run({"--clean-plan", "--top", "1"});
    EXPECT_EQ(r.status, 0);
    const auto l = lines(r.out);
    // Only the groups Linux has a place for: no old logs, no Xcode files.
    ASSERT_EQ(l.size(), 3u) << r.out;
    EXPECT_EQ(l[0], "Developer caches\t0 MB\t0 items, 1 skipped because it is in use\tdelete");
    EXPECT_TRUE(l[1].starts_with("App caches\t")) << l[1];
    EXPECT_TRUE(std::regex_match(l[2], std::regex("planned in [0-9]+\\.[0-9] s, nothing was changed"))) << l[5];
}

TEST(StorageCheckCount, ParsesSignedDecimalIntegersOnly)
{
    using StorageCheckCommand::parseCount;
    EXPECT_EQ(parseCount("7"), 7);
    EXPECT_EQ(parseCount("+7"), 7);
    EXPECT_EQ(parseCount("-3"), -3);
    // The lowest 64-bit value must parse, though its digits without the sign exceed the highest
    // one.
    EXPECT_EQ(parseCount("-9223372036854775808"), INT64_MIN);
    // The whole text has to be a number, so trailing letters and leading spaces fail.
    // 9223372036854775808 is one above the highest 64-bit value and is rejected, not clamped.
    for (const char* bad : {"", "+", "-", "abc", "1x", " 1", "9223372036854775808", "0x10"}) {
        EXPECT_EQ(parseCount(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace lumetry
