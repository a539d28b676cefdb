#pragma once

#include "app/kit/Hairline.h"
#include "core/health/BatteryReading.h"
#include "core/health/BatterySession.h"

namespace lumetry {

// The charge, the time left and the apps that used the most energy since the
// machine was unplugged.
class BatterySection : public Hairline {
    Q_OBJECT
public:
    BatterySection(const BatteryReading& battery, const BatterySession& session, QWidget* parent = nullptr);
};

}  // namespace lumetry
