/*
 * Declares the footer that takes one callback per row and hands out the rows themselves, so that
 * its owner can reach them.
 */
#pragma once

#include <functional>

#include "app/kit/Hairline.h"

namespace lumetry {

class PanelMenuRow;

// The panel's standing rows: open the window, send feedback, quit.
class PanelFooter : public Hairline {
    Q_OBJECT
public:
    // An empty callback is allowed: its row still shows, but a click does nothing.
    struct Actions {
        std::function<void()> openWindow;
        std::function<void()> sendFeedback;
        std::function<void()> quit;
    };
    explicit PanelFooter(Actions actions, QWidget* parent = nullptr);

    PanelMenuRow* openRow() const { return open_; }
    PanelMenuRow* feedbackRow() const { return feedback_; }
    PanelMenuRow* quitRow() const { return quit_; }

private:
    PanelMenuRow* open_;
    PanelMenuRow* feedback_;
    PanelMenuRow* quit_;
};

}  // namespace lumetry
