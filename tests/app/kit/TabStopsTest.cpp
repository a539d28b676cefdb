/*
 * Checks which stop the focus moves to from a given widget, forwards or backwards, as an index
 * into the list or nothing where it leaves the list.
 */
#include "app/kit/TabStops.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace lumetry;

TEST(TabStops, StepsOnRoundTheEndsOrPassesThem)
{
    // The widgets are never shown or focused: the focused one is handed to step() as a pointer, so
    // the test needs no active window.
    QWidget a, b, c, elsewhere;
    const std::vector<QWidget*> stops{&a, &b, &c};
    struct Case {
        const char* what;
        const QWidget* focused;
        bool forward, wraps;
        std::optional<std::size_t> to;
    };
    const Case cases[] = {
        {"on", &a, true, true, 1},
        {"back", &b, false, true, 0},
        {"round from the end", &c, true, true, 0},
        {"round from the start", &a, false, true, 2},
        {"past the end", &c, true, false, std::nullopt},
        {"past the start", &a, false, false, std::nullopt},
        {"from elsewhere, the first", &elsewhere, true, false, 0},
        {"from elsewhere backwards, the last", &elsewhere, false, false, 2},
        {"from nothing", nullptr, true, true, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(TabStops::step(stops, k.focused, k.forward, k.wraps), k.to) << k.what;
    // With no stops there is no index to give, even when wrapping is asked for.
    EXPECT_EQ(TabStops::step({}, &a, true, true), std::nullopt);
}
