#include "app/entry/Entry.h"

#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

#include "probe/DataFolderError.h"

namespace lumetry {
namespace {

using Arguments = std::vector<std::string>;

// Records which mode ran with what.
struct Recorder {
    std::vector<std::string> calls;
    std::ostringstream err;
    bool failMove = false;

    EntryModes modes(bool withApplication = true)
    {
        EntryModes m;
        m.moveDataFolder = [this] {
            calls.push_back("move");
            if (failMove) throw DataFolderError("Permission denied");
        };
        m.check = [this] { calls.push_back("check"); };
        m.checkStorage = [this](const Arguments& a) {
            std::string c = "storage";
            for (const auto& s : a) c += " " + s;
            calls.push_back(c);
            return 7;
        };
        m.seedHistory = [this](const std::string& p) {
            calls.push_back("seed " + p);
            return 1;
        };
        if (withApplication)
            m.application = [this](const Arguments&) {
                calls.push_back("app");
                return 3;
            };
        return m;
    }
};

TEST(EntryTest, DispatchOrderAndArguments)
{
    struct Case {
        Arguments args;
        std::vector<std::string> calls;
        int status;
    };
    const std::vector<Case> cases = {
        {{"lumetry", "--seed-history", "p", "--check"}, {"move", "check"}, 0},
        {{"lumetry", "--check-storage", "--seed-history"}, {"move", "storage --seed-history"}, 7},
        {{"lumetry", "--check-storage"}, {"move", "storage"}, 7},
        {{"lumetry", "--seed-history", "a", "--seed-history", "b"}, {"move", "seed a"}, 1},
        {{"lumetry", "--seed-history", "--check-storage"}, {"move", "storage"}, 7},
        {{"lumetry", "--seed-history", "--top"}, {"move", "seed --top"}, 1},
        {{"lumetry", "--CHECK", "--check=1", "-check"}, {"move", "app"}, 3},
        {{"lumetry"}, {"move", "app"}, 3},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(runEntry(c.args, r.modes(), r.err), c.status) << c.args[1 % c.args.size()];
        EXPECT_EQ(r.calls, c.calls) << c.args[1 % c.args.size()];
        EXPECT_EQ(r.err.str(), "");
    }
}

TEST(EntryTest, SeedHistoryWithoutAPath)
{
    Recorder r;
    EXPECT_EQ(runEntry({"lumetry", "--seed-history"}, r.modes(), r.err), 2);
    EXPECT_EQ(r.err.str(), "--seed-history needs a path\n");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"move"}));
}

TEST(EntryTest, AFailedMoveIsReportedAndStartUpGoesOn)
{
    Recorder r;
    r.failMove = true;
    EXPECT_EQ(runEntry({"lumetry", "--check"}, r.modes(), r.err), 0);
    EXPECT_EQ(r.err.str(), "Couldn't move the data folder to its new name: Permission denied\n");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"move", "check"}));

    Recorder plain;
    plain.failMove = true;
    EXPECT_EQ(runEntry({"lumetry"}, plain.modes(), plain.err), 3);
    EXPECT_EQ(plain.calls, (std::vector<std::string>{"move", "app"}));
}

TEST(EntryTest, WithoutTheApplicationOneLineNamesTheModes)
{
    Recorder r;
    EntryModes modes = r.modes(false);
    modes.checkStorage = nullptr;
    modes.seedHistory = nullptr;
    EXPECT_EQ(runEntry({"lumetry", "--check-storage"}, modes, r.err), 2);
    EXPECT_EQ(r.err.str(), "lumetry: no window in this build; run it with --check\n");
}

}  // namespace
}  // namespace lumetry
