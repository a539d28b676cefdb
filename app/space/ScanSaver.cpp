#include "app/space/ScanSaver.h"

namespace lumetry {

void ScanSaver::save(ScanCache cache, CachedScan scan)
{
    // An older tree still waiting is not worth writing any more.
    worker_.supersede();
    worker_.run([cache = std::move(cache), scan = std::move(scan)](const SerialWorker::Job&) {
        try {
            cache.save(scan);
        } catch (...) {
            // The next write tries again.
        }
    });
}

}  // namespace lumetry
