#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/storage/LinkedFile.h"
#include "probe/disk/StoppedRemoval.h"

namespace lumetry {

// What happened to one removal request.
struct TrashResult {
    struct Outcome {
        enum class Kind { moved, refused, failed, deleted, alreadyGone };
        Kind kind = Kind::failed;
        // The resulting path (moved; empty when unknown), the reason (refused)
        // or the message (failed); empty otherwise.
        std::string text;

        static Outcome moved(std::string resultingPath) { return {Kind::moved, std::move(resultingPath)}; }
        static Outcome refused(std::string reason) { return {Kind::refused, std::move(reason)}; }
        static Outcome failed(std::string message) { return {Kind::failed, std::move(message)}; }
        static Outcome deleted() { return {Kind::deleted, {}}; }
        static Outcome alreadyGone() { return {Kind::alreadyGone, {}}; }

        // The case name, with its labelled text in quotes for a case that has
        // one: moved(resultingPath: "…"), refused(reason: "…"), failed(message: "…").
        std::string description() const;

        bool operator==(const Outcome&) const = default;
        friend void PrintTo(const Outcome& o, std::ostream* os) { *os << o.description(); }
    };

    std::string path;
    std::uint64_t bytes = 0;
    Outcome outcome;
    // What the removal itself saw it give back, where it got to act: for a
    // delete, what went (each file only with its last name, by its link
    // count as it went), also when it stopped part way; for a move, what
    // emptying the Trash of it would give back then, a file with names
    // outside it listed apart. Nothing when it didn't act.
    struct Measured {
        std::uint64_t bytes = 0;
        std::vector<LinkedFile> linked = {};

        bool operator==(const Measured&) const = default;
    };
    std::optional<Measured> measured = std::nullopt;
    // A delete that stopped for a reason no check saw, as it was left.
    std::optional<StoppedRemoval> stopped = std::nullopt;

    bool operator==(const TrashResult&) const = default;
};

}  // namespace lumetry
