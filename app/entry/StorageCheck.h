#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/RunningSet.h"
#include "core/storage/SizeNode.h"

namespace lumetry {

// "--check-storage": exercises the disk-space machinery from a shell, without
// any window. Scans a folder and prints its biggest children (and, asked, the
// rebuild plan), plans a quick clean, or runs a self-test. Only the
// self-tests change anything on disk, and only in scratch folders.
namespace StorageCheckCommand {

struct Environment {
    std::string home;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    // What runs now, for the clean plan.
    std::function<RunningSet()> running;
    // The self-tests' statuses; an absent one reports that it isn't built.
    std::function<int()> trashTest;
    std::function<int()> flowTest;
    // Seconds between progress lines of a long scan.
    double progressEvery = 5.0;
};

// The arguments after "--check-storage"; returns the exit status (0 done,
// 1 a failure that was reported).
int run(const std::vector<std::string>& arguments, const Environment& environment);

// This process's environment: the user's home, standard output and error,
// a fresh system reading for the running set, the real Trash self-test.
Environment systemEnvironment();

// An optional "+" or "-" and one or more decimal digits within 64 bits.
std::optional<std::int64_t> parseCount(const std::string& text);

// Nodes in a tree (root included) and how many of them are locked.
void count(const SizeNode& node, std::int64_t& nodes, std::int64_t& locked);

}  // namespace StorageCheckCommand

}  // namespace lumetry
