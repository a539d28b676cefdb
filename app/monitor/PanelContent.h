#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/monitor/AppQuitter.h"
#include "core/health/AppUsage.h"
#include "core/health/BatteryReading.h"
#include "core/health/Health.h"
#include "core/health/Snapshot.h"
#include "core/health/Tip.h"
#include "core/health/Verdict.h"

namespace lumetry {

// Everything the tray panel shows, worked out from the live model and the
// quitter without a window, so that the rules can be tested on their own.
struct PanelContent {
    std::optional<Health> health;  // of the header's pill; none before the first verdict
    std::string status;
    bool reading = true;  // no snapshot or verdict yet: the body is one line

    struct Ring {
        std::string title;
        std::optional<double> fraction;  // none: unavailable
        Health health = Health::ok;
        bool operator==(const Ring&) const = default;
    };
    std::vector<Ring> rings;

    std::string headline;
    std::optional<std::string> reason;

    struct Row {
        std::string appID;
        std::string name;
        std::optional<std::string> detail;
        std::string value;
        std::optional<Health> dot;  // the health its dot shows; none for a grey dot
        // The app as the snapshot has it, when a Quit button may be offered for it.
        std::optional<AppUsage> quittable;
    };
    std::vector<Row> rows;  // "Using the most"

    struct Outcome {
        std::string message;
        bool offerForce = false;
    };
    std::optional<Outcome> outcome;
    std::optional<std::string> advice;
    std::optional<BatteryReading> battery;  // only while on battery
    std::vector<Tip> tips;

    // History has stopped for the run: what the History screen says then,
    // with the recorder's text beneath.
    struct Note {
        std::string icon;
        std::string title;
        std::string message;
        std::string detail;
    };
    std::optional<Note> history;

    // `historyFailure`: the text the recorder published when it closed history.
    static PanelContent make(const std::optional<Snapshot>& snapshot, const std::optional<Verdict>& verdict,
                             const std::optional<AppQuitter::Result>& result, std::int32_t ownPID,
                             const std::optional<std::string>& historyFailure = std::nullopt);

    // The verdict the body speaks of: the lead problem, else memory.
    static std::optional<ResourceVerdict> focus(const Verdict& verdict);
};

// The battery section's texts.
namespace BatteryText {
// "83% · 1 h 35 min left", or "83%" without an estimate.
std::string status(const BatteryReading& battery);
// "Most energy since " and the time of day, or "Most energy" without one.
std::string heading(const std::optional<std::string>& sinceTime);
}  // namespace BatteryText

}  // namespace lumetry
