#pragma once

#include <memory>

#include "app/history/AlertsModel.h"
#include "core/base/Date.h"

namespace lumetry {

// Seven sample alerts over the last few days for screenshots, the newest two
// unread; every time follows `now`.
namespace AlertsFixture {

std::unique_ptr<AlertsModel> model(Date now);

}  // namespace AlertsFixture

}  // namespace lumetry
