#include "probe/linux/InstalledApps.h"

namespace lumetry {

InstalledApps::InstalledApps(DesktopRoots roots, std::shared_ptr<const FileSource> files)
    : roots_(std::move(roots)), files_(files ? std::move(files) : std::make_shared<const FileSource>())
{}

InstalledApps::Snapshot InstalledApps::snapshot() const
{
    std::lock_guard guard(lock_);
    return held_;
}

std::shared_ptr<const AppEntry> InstalledApps::byId(std::string_view id, std::uint64_t* generation) const
{
    // Looked up under the lock, so the entries are never let go here: a
    // thread that only looks up never frees a whole index.
    std::lock_guard guard(lock_);
    if (generation) *generation = held_.generation;
    return held_.entries ? held_.entries->byId(id) : nullptr;
}

std::uint64_t InstalledApps::generation() const
{
    std::lock_guard guard(lock_);
    return held_.generation;
}

bool InstalledApps::refresh() { return read(false); }

void InstalledApps::readOnce()
{
    // Once read, the entries held serve: a re-read under way is not waited for.
    if (!snapshot().entries) read(true);
}

bool InstalledApps::read(bool onlyFirst)
{
    std::lock_guard reading(reading_);
    Snapshot before = snapshot();
    if (before.entries && (onlyFirst || !before.entries->changed())) return false;
    auto entries = std::make_shared<const DesktopEntries>(roots_, files_);
    {
        std::lock_guard guard(lock_);
        held_ = {std::move(entries), before.generation + 1};
    }
    return true;
}

const std::shared_ptr<InstalledApps>& InstalledApps::current()
{
    static const auto* apps =
        new std::shared_ptr<InstalledApps>(std::make_shared<InstalledApps>(DesktopRoots::current()));
    return *apps;
}

}  // namespace lumetry
