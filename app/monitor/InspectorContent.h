#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/monitor/AppQuitter.h"
#include "core/health/AppUsage.h"
#include "core/health/Health.h"
#include "core/health/Snapshot.h"

namespace lumetry {

// What the app inspector shows for one app, apart from any widget.
struct InspectorContent {
    struct Badge {
        std::string text;
        Health health = Health::ok;
        bool operator==(const Badge&) const = default;
    };
    std::optional<Badge> badge;
    std::string name;
    std::string detail;

    // The refusal sentence shown in place of the buttons.
    std::optional<std::string> refusal;
    bool quitting = false;  // "Quitting…" and both buttons disabled
    struct Outcome {
        std::string message;
        bool offerForce = false;
        bool operator==(const Outcome&) const = default;
    };
    std::optional<Outcome> outcome;  // only the result that speaks of this app

    struct Section {
        std::string title;
        std::string value;
        bool mono = false;
        bool operator==(const Section&) const = default;
    };
    std::vector<Section> sections;

    // `role` shows as a badge only together with its health.
    static InspectorContent make(const AppUsage& app, const Snapshot& snapshot, const std::optional<std::string>& role,
                                 std::optional<Health> roleHealth, const AppQuitter& quitter);
    static InspectorContent make(const AppUsage& app, const Snapshot& snapshot, const std::optional<std::string>& role,
                                 std::optional<Health> roleHealth, std::int32_t ownPID, bool quitting,
                                 const std::optional<AppQuitter::Result>& result);

    bool operator==(const InspectorContent&) const = default;

    static std::string memoryText(const AppUsage& app, const Snapshot& snapshot);
    static std::string cpuText(const AppUsage& app, const Snapshot& snapshot);
};

}  // namespace lumetry
