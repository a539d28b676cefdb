/*
 * Runs one storage command chosen by its arguments and returns its exit status. The two self-tests
 * are looked for first, then the clean plan; otherwise a folder is scanned, and a rebuild plan can
 * be drawn from that same tree. The home, the streams and the callbacks come in through the
 * Environment, which systemEnvironment fills for real use. Results go to its out, progress and
 * failures to its err. The scan and both plans only print what they found.
 */
#include "app/entry/StorageCheck.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <iostream>

#include "app/entry/StorageCheckFlow.h"
#include "app/entry/TrashSelfTest.h"
#include "app/space/RemovalModel.h"
#include "core/base/Format.h"
#include "core/base/PrintableText.h"
#include "core/storage/ProjectAdvisor.h"
#include "probe/AppDataFolder.h"
#include "probe/SystemReader.h"
#include "probe/WallClock.h"
#include "probe/disk/CleanerScanner.h"
#include "probe/disk/DiskScanner.h"
#include "probe/disk/RunningSetReader.h"

namespace lumetry::StorageCheckCommand {

namespace {

using Clock = std::chrono::steady_clock;
// File and folder names may hold line feeds or escape sequences.
using PrintableText::printable;

// Taken on the steady clock, so setting the system time meanwhile doesn't distort it.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Lets a progress line through at most every `every` seconds, none in the first.
class Ticker {
public:
    Ticker(std::ostream& err, double every) : err_(err), every_(every), last_(Clock::now()) {}
    void report(const ScanProgress& progress)
    {
        if (secondsSince(last_) < every_) return;
        // Restarted only when a line is printed: with `every` at 2, reports at 1.5 s and 2.5 s
        // give one line, at 2.5 s, and the next is due from 4.5 s.
        last_ = Clock::now();
        err_ << "  " << progress.items << " items, " << Format::disk(progress.bytes) << ", "
             << printable(progress.currentPath) << "\n"
             << std::flush;
    }

private:
    std::ostream& err_;
    double every_;
    Clock::time_point last_;
};

std::size_t listed(std::int64_t count, std::size_t available)
{
    if (count <= 0) return 0;
    // The cast relies on the check above, since a negative count would wrap to a huge one. A count
    // of 5 with 3 available gives 3.
    return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), available));
}

void printRebuildPlan(const SizeNode& root, const std::string& home, std::int64_t count, std::ostream& out)
{
    const auto start = Clock::now();
    const RebuildPlan plan = ProjectAdvisor::plan(root, home);
    const double took = secondsSince(start);
    out << "rebuild plan in " << Format::fixed(took, 3) << " s: " << Format::disk(plan.totalBytes()) << " in "
        << plan.items.size() << " folders across " << plan.projects.size() << " projects, nothing was changed\n";
    // Projects are printed in full; `count` limits the folders and the models below separately, so
    // 5 can give five of each.
    for (const auto& project : plan.projects) {
        out << "project\t" << printable(project.label) << "\t" << printable(project.path) << "\n";
    }
    for (std::size_t i = 0; i < listed(count, plan.items.size()); ++i) {
        const auto& item = plan.items[i];
        out << Format::disk(item.bytes) << "\t" << printable(item.displayPath(root.path)) << "\t"
            << printable(item.reason) << "\n";
    }
    for (std::size_t i = 0; i < listed(count, plan.models.size()); ++i) {
        const auto& model = plan.models[i];
        out << "model\t" << Format::disk(model.bytes) << "\t" << printable(model.path) << "\n";
    }
}

int scan(const std::string& path, std::int64_t count, bool rebuild, const Environment& env)
{
    std::ostream& out = *env.out;
    std::ostream& err = *env.err;
    const auto start = Clock::now();
    std::optional<SizeNode> tree;
    std::optional<std::string> failure;
    Ticker ticker(err, env.progressEvery);
    try {
        const DiskScanner scanner(env.home);
        tree = scanner.scan(path, std::nullopt, [&](const ScanProgress& p) { ticker.report(p); });
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {}
    // Any exception leaves the tree empty. One not derived from std::exception leaves `failure`
    // empty too, and is reported as "unknown".
    if (!tree) {
        err << "scan failed: " << printable(failure.value_or("unknown")) << "\n";
        return 1;
    }
    std::int64_t nodes = 0;
    std::int64_t locked = 0;
    // Qualified because the parameter `count` hides the function of that name here.
    StorageCheckCommand::count(*tree, nodes, locked);
    out << "scanned " << printable(path) << " in " << Format::fixed(secondsSince(start), 1) << " s, "
        << Format::disk(tree->bytes) << ", " << nodes << " nodes, " << locked << " locked\n";
    // Takes the first children in the order the scanner returned them, with no sorting here. Sizes
    // are plain byte numbers, unlike the formatted total above.
    for (std::size_t i = 0; i < listed(count, tree->children.size()); ++i) {
        out << tree->children[i].bytes << "\t" << printable(tree->children[i].path) << "\n";
    }
    if (rebuild) printRebuildPlan(*tree, env.home, count, out);
    return 0;
}

int cleanPlan(const Environment& env)
{
    // Read before the clock starts, so the printed time leaves it out. Without a callback the plan
    // is made from a default RunningSet.
    const RunningSet running = env.running ? env.running() : RunningSet{};
    const auto start = Clock::now();
    const CleanerScanner scanner{.home = env.home, .protectedExtras = RemovalModel::protectedExtras(env.home)};
    const CleanPlan plan = scanner.plan(running, WallClock::now());
    for (const auto& group : plan.groups) {
        *env.out << group.group.title << "\t" << Format::disk(group.bytes()) << "\t" << printable(group.detail())
                 << "\t" << rawValue(group.group.action) << "\n";
    }
    *env.out << "planned in " << Format::fixed(secondsSince(start), 1) << " s, nothing was changed\n";
    return 0;
}

bool has(const std::vector<std::string>& arguments, const char* flag)
{
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

}  // namespace

std::optional<std::int64_t> parseCount(const std::string& text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // A second sign ends here: "+-5" leaves "-5", which isn't all digits. An empty text or a lone
    // sign is refused too.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // Read with the sign so that the most negative value still fits.
    const std::string signedText = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // Refuses what 64 bits can't hold: 9223372036854775808 fails, but fits with a minus before it.
    if (error != std::errc() || end != signedText.data() + signedText.size()) return std::nullopt;
    return value;
}

void count(const SizeNode& node, std::int64_t& nodes, std::int64_t& locked)
{
    // Adds to the caller's totals without resetting them, so they must start at zero. The node
    // itself counts: a folder with two files gives 3. The recursion goes as deep as the tree.
    ++nodes;
    if (node.isLocked) ++locked;
    for (const auto& child : node.children) count(child, nodes, locked);
}

int run(const std::vector<std::string>& arguments, const Environment& env)
{
    // Flags are tested in a fixed order wherever they stand, so "--clean-plan --trash-test" runs
    // the trash test.
    if (has(arguments, "--trash-test")) {
        if (env.trashTest) return env.trashTest();
        *env.err << "trash-test failed: not available in this build\n";
        return 1;
    }
    if (has(arguments, "--flow-test")) {
        if (env.flowTest) return env.flowTest();
        *env.err << "flow-test failed: not available in this build\n";
        return 1;
    }
    if (has(arguments, "--clean-plan")) return cleanPlan(env);

    std::string path = env.home;
    std::int64_t count = 5;
    const bool rebuild = has(arguments, "--rebuild");
    for (std::size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        // The value is consumed even when it doesn't parse: "--top abc /data" scans /data with the
        // count unchanged. A "--top" at the very end falls through and is ignored.
        if (argument == "--top" && i + 1 < arguments.size()) {
            // A negative count lists nothing.
            if (auto value = parseCount(arguments[i + 1])) count = *value;
            i += 2;
            continue;
        }
        // The last argument without "--" wins as the path; unknown "--" flags are skipped
        // silently.
        if (argument.rfind("--", 0) != 0) path = argument;
        ++i;
    }
    return scan(path, count, rebuild, env);
}

Environment systemEnvironment()
{
    Environment env;
    env.home = AppDataFolder::userHome();
    env.out = &std::cout;
    env.err = &std::cerr;
    // Deferred to a callback, so processes are read only when a clean plan asks for them.
    env.running = [] {
        SystemReader reader;
        return RunningSetReader::read(reader.read().processes);
    };
    // Holds its own copy of the home, since the callback outlives this function's local `env`.
    env.trashTest = [home = env.home] { return TrashSelfTest::run(TrashSelfTest::systemEnvironment(home)); };
    env.flowTest = [] { return StorageCheckFlow::run(StorageCheckFlow::systemEnvironment()); };
    return env;
}

}  // namespace lumetry::StorageCheckCommand
