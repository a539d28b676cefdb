#pragma once

// One resource's row of the Notifications card: its title and a switch bound
// to "notify." + the resource's raw value. An absent key reads as on; only a
// stored false silences the resource.

#include <QWidget>

#include "core/health/Resource.h"

namespace lumetry {

class ToggleSwitch;
class UserDefaults;

class NotifyRow : public QWidget {
    Q_OBJECT
public:
    NotifyRow(Resource resource, UserDefaults& defaults, QWidget* parent = nullptr);

    static QString key(Resource resource);
    Resource resource() const { return resource_; }
    ToggleSwitch* toggle() const { return switch_; }

private:
    Resource resource_;
    ToggleSwitch* switch_;
};

}  // namespace lumetry
