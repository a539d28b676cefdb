#pragma once

// The seven sections of the main window, in sidebar order. The raw value is
// the title the sidebar shows; `symbol` names its glyph.

#include <array>
#include <optional>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

enum class AppSection { monitor, report, history, alerts, spaceMap, cleaner, settings };

template <>
inline constexpr std::array<AppSection, 7> allCases<AppSection>{
    AppSection::monitor,  AppSection::report,  AppSection::history, AppSection::alerts,
    AppSection::spaceMap, AppSection::cleaner, AppSection::settings};

template <>
struct RawValueType<AppSection> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(AppSection s)
{
    switch (s) {
        case AppSection::monitor: return "Monitor";
        case AppSection::report: return "Report";
        case AppSection::history: return "History";
        case AppSection::alerts: return "Alerts";
        case AppSection::spaceMap: return "Disk cleanup";
        case AppSection::cleaner: return "Quick clean";
        case AppSection::settings: return "Settings";
    }
    return "";
}

constexpr std::string_view symbol(AppSection s)
{
    switch (s) {
        case AppSection::monitor: return "waveform.path.ecg";
        case AppSection::report: return "checklist";
        case AppSection::history: return "clock.arrow.circlepath";
        case AppSection::alerts: return "bell";
        case AppSection::spaceMap: return "chart.pie";
        case AppSection::cleaner: return "sparkles";
        case AppSection::settings: return "gearshape";
    }
    return "";
}

// Monitor and History have a side inspector.
constexpr bool showsInspector(AppSection s) { return s == AppSection::monitor || s == AppSection::history; }

}  // namespace lumetry
