#pragma once

#include "probe/SerialWorker.h"
#include "probe/disk/CachedScan.h"
#include "probe/disk/ScanCache.h"

namespace lumetry {

// Writes the saved scan off the main thread, one write at a time; a newer
// scan handed in while one is written replaces any that still waits, so the
// file always ends with the latest tree. Write errors are dropped. What was
// handed in is still written when the saver goes: the tree on screen must not
// be lost at quit.
class ScanSaver {
public:
    void save(ScanCache cache, CachedScan scan);
    // Waits until nothing is pending or being written.
    void waitIdle() { worker_.waitIdle(); }

private:
    SerialWorker worker_{"lumetry-save", nullptr, SerialWorker::AtExit::finish};
};

}  // namespace lumetry
