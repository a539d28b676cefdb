#pragma once

// Implemented by screens whose layout follows the space they get. The shell
// (and the capture, which gives screens shown alone `wide`) calls
// setShellContext whenever the class or width changes.
//     class HistoryScreen : public QWidget, public ShellSized { ... };

#include "app/kit/ShellSize.h"

namespace lumetry {

class ShellSized {
public:
    virtual ~ShellSized() = default;
    virtual void setShellContext(const ShellContext& context) = 0;
};

}  // namespace lumetry
