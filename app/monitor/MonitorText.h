#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/health/AppUsage.h"
#include "core/health/Health.h"
#include "core/health/MonitorSort.h"
#include "core/health/Snapshot.h"
#include "core/health/Verdict.h"

namespace lumetry {

// The Monitor screen's rules and texts, apart from any widget.
namespace MonitorText {

// "350 apps · 600 processes"; for energy the note on its unit.
std::string caption(MonitorSort sort, const Snapshot& snapshot);
// "1 process", "12 processes".
std::string processCount(int count);
std::string noMatch(std::string_view search);
// The Kernel and drivers row closes the list only for the plain memory view.
bool showsRemainder(MonitorSort sort, std::string_view search, std::uint64_t remainderBytes);

// The app's detail, its process count from two on, and for a tool outside
// any bundle its working folder when that lies inside `home`, as "~/…".
std::string detailLine(const AppUsage& app, std::string_view home);
// The first character of the name, upper-cased; "?" for no name.
std::string monogram(std::string_view name);

// Each app that leads a busy or slow resource, with the worst such health.
std::map<std::string, Health> highlights(const Verdict& verdict);

// The app the list and the inspector show as selected: the user's pick while
// it runs, else the app behind the lead problem, else the first app.
std::optional<std::string> effectiveSelection(const std::optional<Snapshot>& snapshot,
                                              const std::optional<Verdict>& verdict,
                                              const std::optional<std::string>& selected);
// The app the list marks and the inspector explains: the effective selection
// while the search lists it, else none, so the details and their quit buttons
// never stay with an app the list hides. The pick itself is kept and comes
// back with a search that lists it again.
std::optional<std::string> shownSelection(const std::optional<Snapshot>& snapshot,
                                          const std::optional<Verdict>& verdict,
                                          const std::optional<std::string>& selected, std::string_view search);

// The context menu's entries; none for an app that may not be quit.
struct MenuEntry {
    std::string title;
    bool force = false;
    bool operator==(const MenuEntry&) const = default;
};
std::vector<MenuEntry> quitMenu(const AppUsage& app, std::int32_t ownPID);

}  // namespace MonitorText

}  // namespace lumetry
