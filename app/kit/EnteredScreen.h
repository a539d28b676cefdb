#pragma once

// Implemented by screens that start afresh each time their section is
// entered. The shell keeps a screen once made, so it calls sectionEntered()
// when the user comes back to the section from another one.
//     class MonitorScreen : public QWidget, public EnteredScreen { ... };

namespace lumetry {

class EnteredScreen {
public:
    virtual ~EnteredScreen() = default;
    virtual void sectionEntered() = 0;
};

}  // namespace lumetry
