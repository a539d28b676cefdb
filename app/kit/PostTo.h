#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

#include "probe/SerialWorker.h"

namespace lumetry {

// A worker's poster for an owner that is a QObject: each step runs on the
// owner's thread from its event loop. Whatever still waits when the owner
// goes, Qt drops with it.
inline SerialWorker::Post postTo(QObject* owner)
{
    return [owner](std::function<void()> step) {
        QMetaObject::invokeMethod(owner, std::move(step), Qt::QueuedConnection);
    };
}

}  // namespace lumetry
