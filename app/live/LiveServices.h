#pragma once

#include <memory>

#include "app/live/LiveModel.h"

namespace lumetry {

class HistoryRecorder;
class SystemReader;

// The live model's services in the running application.
namespace LiveServices {

// The live reader, the notifier, the user's defaults and the history recorder,
// which the services don't keep: nothing is recorded once its maker lets go of
// it, or with none.
LiveModel::Services make(std::shared_ptr<SystemReader> reader, std::shared_ptr<HistoryRecorder> recorder);

}  // namespace LiveServices

}  // namespace lumetry
