#pragma once

#include <memory>

#include "app/history/HistoryModel.h"
#include "core/base/Date.h"

namespace lumetry {

// A day of sample history for screenshots: 973 minute points with two gaps,
// four slow periods and the busiest apps of a minute inside the earlier
// memory slow period, which is the picked moment. Every time follows `now`.
namespace HistoryFixture {

std::unique_ptr<HistoryModel> model(Date now);

}  // namespace HistoryFixture

}  // namespace lumetry
