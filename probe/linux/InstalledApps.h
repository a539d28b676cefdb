#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/health/AppEntry.h"
#include "probe/FileSource.h"
#include "probe/linux/DesktopEntries.h"

namespace lumetry {

// The one index of installed apps in a process: the entries the Monitor names
// processes by and what names an app or shows its icon by id alone (the disk
// screens, the quick clean, app icons). Lookups take the entries as last read
// and never touch a file, so the main thread may make them; reading the
// folders is left to the threads that call refresh(), and a lookup never
// waits for one to finish.
class InstalledApps {
public:
    // The entries as read at one time; none before the first reading.
    struct Snapshot {
        std::shared_ptr<const DesktopEntries> entries;
        // Grows with each reading; 0 before the first.
        std::uint64_t generation = 0;
    };

    // Reads the folders through `files` (the file system when none).
    explicit InstalledApps(DesktopRoots roots, std::shared_ptr<const FileSource> files = nullptr);

    // Any thread; never waits on a file. A snapshot keeps its entries alive,
    // and the last to let go of them frees them: it is for the threads that
    // read the machine; the main thread looks up by id.
    Snapshot snapshot() const;
    // With the generation of the entries it looked in, where asked.
    std::shared_ptr<const AppEntry> byId(std::string_view id, std::uint64_t* generation = nullptr) const;
    std::uint64_t generation() const;

    // Reads the folders when they were never read or one of them has changed
    // since; true when it did. Waits on files: never on the main thread. One
    // reading at a time; lookups meanwhile answer from the entries before it.
    bool refresh();
    // Reads the folders only when they were never read; never waits on a re-read.
    void readOnce();

    // This session's: the folders and language of DesktopRoots::current() at
    // the first use. Never destroyed, as threads may still ask while the
    // program ends.
    static const std::shared_ptr<InstalledApps>& current();

private:
    bool read(bool onlyFirst);

    const DesktopRoots roots_;
    const std::shared_ptr<const FileSource> files_;
    // Held while the folders are read.
    std::mutex reading_;
    // Held only to take or replace the entries.
    mutable std::mutex lock_;
    Snapshot held_;
};

}  // namespace lumetry
