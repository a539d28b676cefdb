#pragma once

#include <functional>
#include <memory>

#include "app/live/LiveModel.h"

namespace lumetry {

class HistoryRecorder;
class SystemReader;

// The live model's services in the running application.
namespace LiveServices {

// Runs a function later on the main thread; safe to call from any thread.
// The history recorder hands its results back through it.
void postToMainThread(std::function<void()> work);

// The live reader, the notifier, the user's defaults and the history recorder
// (none: nothing is recorded).
LiveModel::Services make(std::shared_ptr<SystemReader> reader, std::shared_ptr<HistoryRecorder> recorder);

}  // namespace LiveServices

}  // namespace lumetry
