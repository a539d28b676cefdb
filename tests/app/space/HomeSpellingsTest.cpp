#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/space/RemovalModel.h"
#include "core/base/PathParts.h"
#include "core/storage/RemovalRules.h"
#include "probe/disk/CleanerScanner.h"
#include "probe/disk/Trasher.h"
#include "tests/app/live/WaitFor.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

// A home of the user's as one row of the table writes it: how HOME is
// written, which XDG variable names the home and how, and where it really is.
struct SpellingRow {
    std::string what;
    std::string home;
    const char* variable;
    std::optional<std::string> value;  // none: unset
    std::string at;                    // the home's real place, below the real home folder
    std::string reason;                // every removal's refusal of it
    std::string parent;                // its folder in ~/.cache, below the real home folder; empty for none
    std::string other = {};            // another name of the real home folder, a bind mount of it; empty for none
};

const char* const spellingHomeFiles[] = {"Lumetry/Lumetry.json", "Lumetry/history.sqlite", "dconf/user",
                                         "autostart/x.desktop"};

// The real home folder is var/home/u. HOME is written plainly, through a
// link to it (ln-home) and through a link to the folder above it (ln-above,
// as /home -> var/home); each variable unset, or naming the home at its
// usual spot, inside ~/.cache or at ~/.cache: by the real path, below each
// spelling of HOME, through a link of its own (~/cfg), and with "/", "/./",
// and "x/..".
std::vector<SpellingRow> spellingRows(const std::string& root)
{
    const std::string shared(RemovalRules::sharedReason);
    const std::string real = root + "/var/home/u";
    struct HomeKind {
        const char* variable;
        std::string usual;
        std::string usualReason;
    };
    const std::vector<HomeKind> kinds = {{"XDG_CONFIG_HOME", ".config", std::string(RemovalRules::mainFolderReason)},
                                         {"XDG_STATE_HOME", ".local/state", shared},
                                         {"XDG_DATA_HOME", ".local/share", shared}};
    std::vector<SpellingRow> rows;
    for (const std::string& home : {real, root + "/ln-home", root + "/ln-above/u"}) {
        for (const HomeKind& kind : kinds) {
            const std::string which = "HOME=" + home + " " + kind.variable;
            rows.push_back({which + " unset", home, kind.variable, std::nullopt, kind.usual, kind.usualReason, ""});
            struct Where {
                std::string at;
                std::string reason;
                std::string parent;
            };
            for (const Where& place : {Where{kind.usual, kind.usualReason, ""},
                                       Where{".cache/box/conf", shared, ".cache/box"}, Where{".cache", shared, ""}}) {
                const std::string& at = place.at;
                std::vector<std::string> values;
                for (const std::string& value :
                     {real + "/" + at, home + "/" + at, root + "/ln-home/" + at, root + "/ln-above/u/" + at,
                      real + "/cfg", home + "/" + at + "/", home + "/./" + at, home + "/Documents/../" + at}) {
                    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
                }
                // ".." after a link into another folder leaves where the link leads.
                if (at == ".cache/box/conf") values.push_back(home + "/to-sub/../conf");
                for (const std::string& value : values)
                    rows.push_back({which + "=" + value, home, kind.variable, value, at, place.reason, place.parent});
            }
        }
    }
    return rows;
}

// The home's files, the links every row's spellings go through, caches the
// plan offers beside it (one in the usual data home) and a link the delete
// list's check refuses.
void layOutSpellings(const testing::TempTree& t, const SpellingRow& row)
{
    const std::string real = t.path("var/home/u");
    t.file("var/home/u/.cache/tool/blob", 20'000);
    t.file("var/home/u/.local/share/pnpm/store/v3/pkg", 20'000);
    for (const char* folder : {"Documents", "Downloads", ".config", ".local/share", ".local/state"})
        t.dir("var/home/u/" + std::string(folder));
    for (const char* file : spellingHomeFiles) t.file("var/home/u/" + row.at + "/" + file, 20'000);
    t.link("ln-home", real);
    t.link("ln-above", t.path("var/home"));
    t.link("var/home/u/cfg", real + "/" + row.at);
    t.link("var/home/u/Downloads/last", real + "/Documents");
    t.link("var/home/u/to-sub", real + "/.cache/box/sub");
    if (row.at == ".cache/box/conf") t.dir("var/home/u/.cache/box/sub");
    if (!row.other.empty()) t.dir("bhome/u");
}

// The rows of a home reached through a bind mount of it (bhome/u, as a /home
// bind-mounted from elsewhere is), each way round: HOME by one name, the
// variable by the other, for each home at its usual spot, inside ~/.cache
// and at ~/.cache.
std::vector<SpellingRow> boundRows(const std::string& root)
{
    const std::string real = root + "/var/home/u";
    const std::string bound = root + "/bhome/u";
    std::vector<SpellingRow> rows;
    for (const SpellingRow& row : spellingRows(root)) {
        if (row.home != real || !row.value) continue;
        for (const auto& [home, other] : {std::pair{bound, real}, std::pair{real, bound}}) {
            if (*row.value != real + "/" + row.at) continue;
            SpellingRow b = row;
            b.home = home;
            b.value = other + "/" + row.at;
            b.other = bound;
            b.what = "HOME=" + home + " " + row.variable + "=" + *b.value;
            rows.push_back(std::move(b));
        }
    }
    return rows;
}

// Whether `path` is `folder` or lies inside it, by what the folders are,
// whatever names reach them.
bool atOrInside(const std::string& path, const std::string& folder)
{
    std::error_code error;
    for (std::filesystem::path p = path;; p = p.parent_path()) {
        if (std::filesystem::equivalent(p, folder, error)) return true;
        if (p == p.parent_path()) return false;
    }
}

// What the delete list says of each of `paths` (none inside another) once
// the move's own check has looked: its refusal, or "listed".
std::vector<std::string> deleteListAnswers(const SpellingRow& row, const std::vector<std::string>& extras,
                                           const std::vector<std::string>& paths)
{
    RemovalModel model(row.home, extras, false, [](const std::vector<std::string>&) {});
    model.setAppNameLookup([](const std::string&) { return std::nullopt; });
    std::vector<SizeNode> nodes;
    for (const std::string& path : paths) {
        nodes.push_back({.name = std::string(PathParts::fileName(path)), .path = path, .isDirectory = true});
        model.add(nodes.back());
    }
    // The checks answer in the order the items came: once this link has left
    // the list, every item's check has answered too.
    const std::string last = row.home + "/Downloads/last";
    model.add(SizeNode{.name = "last", .path = last});
    if (!waitFor([&] { return !model.selection().contains(last); }, 20'000))
        return std::vector<std::string>(paths.size(), "no answer");
    std::vector<std::string> answers;
    for (const SizeNode& node : nodes) {
        const auto refusal = model.refusal(node);
        answers.push_back(refusal ? refusal->reason : "listed");
    }
    return answers;
}

// Where the row's removals go wrong, in words; empty when none does.
std::vector<std::string> spellingFaults(const testing::TempTree& t, const SpellingRow& row)
{
    std::vector<std::string> faults;
    const std::string real = t.path("var/home/u");
    const std::string home = real + "/" + row.at;
    const auto valueOf = [&row](std::string_view variable) {
        return variable == row.variable ? row.value : std::nullopt;
    };
    const testing::ScopedXdgHome config("XDG_CONFIG_HOME", valueOf("XDG_CONFIG_HOME"));
    const testing::ScopedXdgHome state("XDG_STATE_HOME", valueOf("XDG_STATE_HOME"));
    const testing::ScopedXdgHome data("XDG_DATA_HOME", valueOf("XDG_DATA_HOME"));
    const std::vector<std::string> extras = RemovalModel::protectedExtras(row.home);

    // The plan offers nothing that is the home or holds it, nor, when it is
    // away from its usual spot, anything in it; the cache beside it is offered
    // unless the home is the caches' folder, and the pnpm store in
    // ~/.local/share whatever the data home is.
    const bool away = row.at.starts_with(".cache");
    const CleanPlan plan =
        CleanerScanner{row.home, PathProfile::linuxHome, extras}.plan(RunningSet{}, Date{1'700'000'000});
    bool besideOffered = false;
    bool storeOffered = false;
    std::error_code error;
    for (const CleanGroupPlan& group : plan.groups) {
        for (const CleanItem& item : group.items) {
            if (std::filesystem::equivalent(item.path, real + "/.cache/tool", error)) besideOffered = true;
            if (std::filesystem::equivalent(item.path, real + "/.local/share/pnpm/store", error)) storeOffered = true;
            if (atOrInside(home, item.path) || (away && atOrInside(item.path, home)))
                faults.push_back("the plan offers " + item.path);
        }
    }
    if (besideOffered != (row.at != ".cache")) faults.push_back("the plan misjudges ~/.cache/tool");
    if (!storeOffered) faults.push_back("the plan leaves out the pnpm store");

    // The home and its folder in ~/.cache, each by its spelling under HOME
    // and by its real path: every removal refuses it with one reason.
    const std::string keptSafe = RemovalRules::keptSafeInside(PathParts::below(row.at, row.parent).value_or(row.at));
    const Trasher trasher(row.home, extras);
    std::vector<std::string> bases = {row.home, real};
    if (!row.other.empty()) bases.push_back(row.other);
    for (const auto& [at, reason] : {std::pair<std::string, std::string>{row.at, row.reason}, {row.parent, keptSafe}}) {
        if (at.empty()) continue;
        std::vector<std::string> paths;
        for (const std::string& base : bases) {
            if (std::find(paths.begin(), paths.end(), base + "/" + at) == paths.end()) paths.push_back(base + "/" + at);
        }
        const std::vector<std::string> listed = deleteListAnswers(row, extras, paths);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::string& path = paths[i];
            if (listed[i] != reason) faults.push_back("the delete list says \"" + listed[i] + "\" of " + path);
            const auto trashed = trasher.trash({{path, 1}}).at(0).outcome;
            if (trashed != TrashResult::Outcome::refused(reason))
                faults.push_back("the move says " + trashed.description() + " of " + path);
            const auto deleted = trasher.perform({{path, 1}}, CleanAction::delete_).at(0).outcome;
            if (deleted != TrashResult::Outcome::refused(reason))
                faults.push_back("delete for good says " + deleted.description() + " of " + path);
        }
    }
    // Nor is anything in it deleted for good, by any spelling.
    for (const std::string& base : bases) {
        for (const char* inside : {"Lumetry", "autostart", "dconf"}) {
            const std::string path = base + "/" + row.at + "/" + inside;
            const auto deleted = trasher.perform({{path, 1}}, CleanAction::delete_).at(0).outcome;
            if (deleted.kind != TrashResult::Outcome::Kind::refused)
                faults.push_back("delete for good says " + deleted.description() + " of " + path);
        }
    }
    for (const char* file : spellingHomeFiles) {
        if (!std::filesystem::exists(home + "/" + file)) faults.push_back(home + "/" + file + " is gone");
    }
    return faults;
}

// However HOME, the variable and the item are written, the plan offers
// nothing of the user's config, state and data homes, and the delete list,
// the move to the Trash and delete for good refuse each home and its folder
// in ~/.cache with the same reason.
TEST(HomeSpellings, NoSpellingOfAHomeLetsARemovalTakeIt)
{
    std::size_t rows = 0;
    std::vector<std::string> faults;
    for (std::size_t i = 0;; ++i) {
        const testing::TempTree t;
        const std::vector<SpellingRow> table = spellingRows(t.root());
        if (i == table.size()) break;
        const SpellingRow& row = table[i];
        layOutSpellings(t, row);
        for (const std::string& fault : spellingFaults(t, row)) faults.push_back(row.what + ": " + fault);
        ++rows;
    }
    EXPECT_GE(rows, 150u);
    std::string shown;
    for (std::size_t i = 0; i < faults.size() && i < 40; ++i) shown += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first of them:\n" << shown;
}

// A home reached through a bind mount has no link to resolve: every name of
// it gets the answers one name gets, HOME by either name and the variable by
// the other.
TEST(HomeSpellings, NoNameOfAHomeThroughABindMountLetsARemovalTakeIt)
{
    std::size_t rows = 0;
    std::vector<std::string> faults;
    for (std::size_t i = 0;; ++i) {
        const testing::TempTree t;
        const std::vector<SpellingRow> table = boundRows(t.root());
        if (i == table.size()) break;
        const SpellingRow& row = table[i];
        layOutSpellings(t, row);
        // The mount and the removals in a child of its own mount table; it
        // writes down what went wrong, a line each.
        const std::string written = t.path("faults");
        const int ran = testing::withBindMounts({{t.path("var/home/u"), t.path("bhome/u")}}, [&] {
            std::ofstream out(written);
            for (const std::string& fault : spellingFaults(t, row)) out << fault << "\n";
            return out.good() ? 0 : 1;
        });
        if (ran == -1) GTEST_SKIP() << "bind mounts are not allowed here";
        ASSERT_EQ(ran, 0) << row.what;
        std::ifstream in(written);
        for (std::string line; std::getline(in, line);) faults.push_back(row.what + ": " + line);
        ++rows;
    }
    EXPECT_EQ(rows, 18u);
    std::string shown;
    for (std::size_t i = 0; i < faults.size() && i < 40; ++i) shown += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first of them:\n" << shown;
}

}  // namespace
}  // namespace lumetry
