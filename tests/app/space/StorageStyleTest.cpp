/*
 * Runs a table of segments through StorageStyle::fill and compares the colour and opacity of each
 * result with the expected ones. A row holds two colours but a single opacity, so the same table
 * is walked once in dark and once in light. fill is handed nothing but the arc, so the scheme
 * reaches it through the state that ScopedScheme sets.
 */
#include "app/space/StorageStyle.h"

#include <gtest/gtest.h>

#include "app/kit/Theme.h"

namespace lumetry {
namespace {

// Every segment's fill, by what it stands for, its ring and its category, in
// both appearances: a category's palette colour at its ring's opacity (rings
// past the fifth as the fifth), ink3 at 0.32 for anything locked, panel2 at
// 0.9 for small items, and ink3 fading with depth for "Other".
TEST(StorageStyle, FillsFollowTheTableOfColoursAndRingOpacities)
{
    using K = SunburstKind;
    using C = StorageCategory;
    constexpr QRgb ink3Dark = 0x8D97A6, ink3Light = 0x596270;
    constexpr QRgb panel2Dark = 0x212A37, panel2Light = 0xE5EAF0;
    struct Case {
        const char* name;
        K kind;
        int ring;
        C category;
        bool locked;
        QRgb dark, light;
        double opacity;
    };
    // The locked rows differ in kind, ring and category yet expect one colour and one opacity, so
    // the lock outranks all three. The "Other" rows fall from 0.32 to 0.2188 at ring 5 and stay
    // there at ring 6.
    const Case cases[] = {
        {"locked node", K::node, 1, C::appData, true, ink3Dark, ink3Light, 0.32},
        {"locked node, deep", K::node, 4, C::yourFiles, true, ink3Dark, ink3Light, 0.32},
        {"locked small items", K::rest, 3, C::other, true, ink3Dark, ink3Light, 0.32},
        {"app data, ring 1", K::node, 1, C::appData, false, 0x5B9BFF, 0x2F6DDF, 1.0},
        {"developer, ring 2", K::node, 2, C::developer, false, 0x9E8CFF, 0x6A50D6, 0.86},
        {"your files, ring 3", K::node, 3, C::yourFiles, false, 0x36BEF0, 0x1288C4, 0.74},
        {"system, ring 4", K::node, 4, C::system, false, 0x9AA5B4, 0x5F6B7A, 0.63},
        {"other, ring 5", K::node, 5, C::other, false, 0x8D96FF, 0x4A56C9, 0.54},
        {"ring 7 reads as ring 5", K::node, 7, C::appData, false, 0x5B9BFF, 0x2F6DDF, 0.54},
        {"ring 0 reads as ring 1", K::node, 0, C::developer, false, 0x9E8CFF, 0x6A50D6, 1.0},
        {"small items, ring 1", K::rest, 1, C::appData, false, panel2Dark, panel2Light, 0.9},
        {"small items, ring 5", K::rest, 5, C::developer, false, panel2Dark, panel2Light, 0.9},
        {"Other, ring 1", K::other, 1, C::appData, false, ink3Dark, ink3Light, 0.32},
        {"Other, ring 2", K::other, 2, C::appData, false, ink3Dark, ink3Light, 0.2892},
        {"Other, ring 3", K::other, 3, C::appData, false, ink3Dark, ink3Light, 0.2628},
        {"Other, ring 4", K::other, 4, C::appData, false, ink3Dark, ink3Light, 0.2386},
        {"Other, ring 5", K::other, 5, C::appData, false, ink3Dark, ink3Light, 0.2188},
        {"Other, ring 6", K::other, 6, C::appData, false, ink3Dark, ink3Light, 0.2188},
    };
    for (const auto scheme : {Theme::Scheme::dark, Theme::Scheme::light}) {
        // Lives for one pass of the loop, so the dark scheme's object is gone before the light one
        // is made. It has to outlast the fill calls below.
        const Theme::ScopedScheme look(scheme);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scheme == Theme::Scheme::dark ? ", dark" : ", light"));
            const SunburstArc arc{.path = "/home/me/x",
                                  .ring = c.ring,
                                  .startDegrees = 0,
                                  .endDegrees = 40,
                                  .kind = c.kind,
                                  .category = c.category,
                                  .isLocked = c.locked};
            const QColor fill = StorageStyle::fill(arc);
            // rgb() reports the top byte as 0xFF whatever the opacity, so the mask drops it:
            // 0xFF5B9BFF becomes 0x5B9BFF, the form the table uses.
            EXPECT_EQ(fill.rgb() & 0xFFFFFF, scheme == Theme::Scheme::dark ? c.dark : c.light);
            // The tolerance is finer than an 8-bit alpha: 0.86 kept as 219/255 would be about
            // 0.8588, off by 0.0012, and would fail.
            EXPECT_NEAR(fill.alphaF(), c.opacity, 0.0005);
        }
    }
}

}  // namespace
}  // namespace lumetry
