/*
 * Makes the Monitor's widgets for whoever hosts them. Each function returns null when a model it
 * needs is absent, so callers must check; otherwise it returns a new widget that is given no
 * parent here. All of them pass on the same shared AppQuitter.
 */
#include "app/monitor/MonitorSections.h"

#include <QApplication>
#include <QWidget>

#include "app/live/Feedback.h"
#include "app/live/Updater.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/InspectorPanel.h"
#include "app/monitor/MenuBarPanel.h"
#include "app/monitor/MonitorScreen.h"
#include "app/section/SectionContext.h"

namespace lumetry::MonitorSections {

QWidget* screen(const SectionContext& c)
{
    if (!c.live || !c.shell) return nullptr;
    return new MonitorScreen(*c.live, *c.shell, AppQuitter::shared());
}

QWidget* inspector(const SectionContext& c)
{
    if (!c.live || !c.shell) return nullptr;
    return new InspectorPanel(*c.live, *c.shell, AppQuitter::shared());
}

QWidget* panel(const SectionContext& c, std::function<void()> openWindow)
{
    // The shell isn't needed here, unlike for the screen and the inspector: the panel reaches the
    // window through `openWindow`.
    if (!c.live) return nullptr;
    return new MenuBarPanel(*c.live, AppQuitter::shared(),
                            {.actions = {.openWindow = std::move(openWindow),
                                         .sendFeedback = [] { Feedback::composeOrExplain(); },
                                         .quit = [] { QApplication::quit(); }},
                             .updater = &Updater::shared(),
                             .history = c.history,
                             .renderOnly = c.renderOnly});
}

QWidget* capturedPanel(LiveModel* live, HistoryFeed* history)
{
    if (!live) return nullptr;
    // No actions are handed over and renderOnly is fixed to true, whereas panel takes it from the
    // context.
    return new MenuBarPanel(*live, AppQuitter::shared(),
                            {.updater = &Updater::shared(), .history = history, .renderOnly = true});
}

}  // namespace lumetry::MonitorSections
