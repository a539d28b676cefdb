#pragma once

#include "probe/SerialWorker.h"

class QObject;

namespace lumetry {

// A worker's poster for an owner that is a QObject: each step runs on the
// owner's thread from its event loop, and is let go there too, so nothing a
// step holds (a result, a shared pointer, the owner's callbacks) is destroyed
// on the worker's thread. The steps wait under a lock of ours; Qt carries only
// a bare event that says one more waits. Whatever waits when the owner goes,
// or comes after, is dropped. Made on the owner's thread; the poster may be
// called from any thread.
SerialWorker::Post postTo(QObject* owner);

}  // namespace lumetry
