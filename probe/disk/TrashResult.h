#pragma once

#include <cstdint>
#include <ostream>
#include <string>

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

    bool operator==(const TrashResult&) const = default;
};

}  // namespace lumetry
