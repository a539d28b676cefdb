/*
 * Pins the look of the app: each listed colour in both schemes, the monogram palette, the fonts,
 * and what a change of scheme does. Colours are checked either by resolving them for a named
 * scheme, which leaves the current one alone, or by calling them, which uses the current scheme.
 * That scheme and the application's palette are shared by the whole process, so tests that depend
 * on them set a known scheme first.
 */
#include <QApplication>
#include <QFontInfo>

#include <gtest/gtest.h>

#include "app/kit/SchemeSignal.h"
#include "app/kit/Theme.h"

using namespace lumetry;
using Theme::Scheme;

namespace {

struct ColorRow {
    const char* name;
    Theme::Color color;
    QRgb dark;
    QRgb light;
    double darkAlpha;
    double lightAlpha;
};

// Compares colour and alpha apart. rgb() reports an opaque top byte whatever the alpha, and the
// tables leave that byte zero, so both sides are masked to 24 bits. The tolerance lets an alpha
// rounded to 8 bits pass: 0.14 becomes 36/255, about 0.1412, and such rounding is never off by
// more than 1/510, about 0.002.
void expectColor(const QColor& c, QRgb rgb, double alpha, const char* what)
{
    EXPECT_EQ(c.rgb() & 0xFFFFFF, rgb & 0xFFFFFF) << what;
    EXPECT_NEAR(c.alphaF(), alpha, 0.003) << what;
}

}  // namespace

TEST(Theme, EveryColourResolvesToItsLightAndDarkValue)
{
    const ColorRow rows[] = {
        {"win", Theme::win, 0x0F141B, 0xFFFFFF, 1, 1},
        {"bar", Theme::bar, 0x141A23, 0xF4F6F9, 1, 1},
        {"panel", Theme::panel, 0x1A212C, 0xEEF1F5, 1, 1},
        {"panel2", Theme::panel2, 0x212A37, 0xE5EAF0, 1, 1},
        {"line", Theme::line, 0x9DB0C6, 0x142337, 0.14, 0.09},
        {"line2", Theme::line2, 0x9DB0C6, 0x142337, 0.22, 0.15},
        {"ink", Theme::ink, 0xF0F4F9, 0x17202B, 1, 1},
        {"ink2", Theme::ink2, 0xAAB6C4, 0x54606F, 1, 1},
        {"ink3", Theme::ink3, 0x8D97A6, 0x596270, 1, 1},
        {"accent", Theme::accent, 0x6E93FF, 0x2E5CE6, 1, 1},
        {"accentDim", Theme::accentDim, 0x6E93FF, 0x2E5CE6, 0.16, 0.12},
        {"accentInk", Theme::accentInk, 0x0B1220, 0xFFFFFF, 1, 1},
        {"teal", Theme::teal, 0x2FE4CE, 0x0FB29D, 1, 1},
        {"coral", Theme::coral, 0xFF7A66, 0xE14E36, 1, 1},
        {"amber", Theme::amber, 0xF5B23B, 0xBF8420, 1, 1},
        {"violet", Theme::violet, 0x9B8CFF, 0x7A67E6, 1, 1},
        {"tealDim", Theme::tealDim, 0x2FE4CE, 0x0FB29D, 0.13, 0.13},
        {"coralDim", Theme::coralDim, 0xFF7A66, 0xE14E36, 0.13, 0.12},
        {"amberDim", Theme::amberDim, 0xF5B23B, 0xBF8420, 0.13, 0.13},
    };
    for (const ColorRow& row : rows) {
        expectColor(row.color.resolve(Scheme::dark), row.dark, row.darkAlpha, row.name);
        expectColor(row.color.resolve(Scheme::light), row.light, row.lightAlpha, row.name);
    }
    // The worked example: accent in light is 46, 92, 230.
    const QColor accent = Theme::accent.resolve(Scheme::light);
    // Read apart, 0x2E5CE6 is 0x2E = 46, 0x5C = 92 and 0xE6 = 230, so swapped channels would show
    // here.
    EXPECT_EQ(accent.red(), 46);
    EXPECT_EQ(accent.green(), 92);
    EXPECT_EQ(accent.blue(), 230);
}

TEST(Theme, MonogramPaletteKeepsItsOrderAndTheUpperBitsOfAValueAreIgnored)
{
    const QRgb dark[] = {0x5B9BFF, 0x9E8CFF, 0x36BEF0, 0x9AA5B4, 0x8D96FF, 0xE58AC8};
    const QRgb light[] = {0x2F6DDF, 0x6A50D6, 0x1288C4, 0x5F6B7A, 0x4A56C9, 0xA3478F};
    // Stops the test on a wrong size, as the loop below would otherwise index past the end of a
    // shorter palette.
    ASSERT_EQ(Theme::monogramPalette.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        expectColor(Theme::monogramPalette[i].resolve(Scheme::dark), dark[i], 1, "palette dark");
        expectColor(Theme::monogramPalette[i].resolve(Scheme::light), light[i], 1, "palette light");
    }
    // The top bytes 0xAB and 0xFF must be dropped, not taken for an alpha: both colours get their
    // alphas from the last two arguments.
    EXPECT_EQ(Theme::dyn(0xAB123456, 0xFF000000, 1, 1), Theme::dyn(0x123456, 0x000000, 1, 1));
}

TEST(Theme, AScopedSchemeResolvesUnderItAndRestoresTheSchemeAndPaletteAfter)
{
    // An earlier test may have left either scheme, so light is set first; the palette colour noted
    // next is then the light one that must come back.
    Theme::setScheme(Scheme::light);
    const QColor before = qApp->palette().color(QPalette::Window);
    {
        // Holds only to the closing brace, where its destructor puts light back; the checks after
        // the block rely on that.
        Theme::ScopedScheme dark(Scheme::dark);
        EXPECT_EQ(Theme::scheme(), Scheme::dark);
        EXPECT_EQ(Theme::win(), QColor(0x0F, 0x14, 0x1B));
        EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor(0x0F, 0x14, 0x1B));
    }
    EXPECT_EQ(Theme::scheme(), Scheme::light);
    EXPECT_EQ(Theme::win(), QColor(Qt::white));
    EXPECT_EQ(qApp->palette().color(QPalette::Window), before);
}

TEST(Theme, ChangingTheSchemeAnnouncesItOnceAndOnlyForARealChange)
{
    // Set before connecting, so that a change from whatever scheme was left is not counted.
    Theme::setScheme(Scheme::light);
    int changes = 0;
    // Without a receiver object the lambda runs directly inside the emit, so the count can be read
    // as soon as setScheme() returns.
    const auto connection = QObject::connect(&SchemeSignal::shared(), &SchemeSignal::schemeChanged, [&] { ++changes; });
    Theme::setScheme(Scheme::light);
    EXPECT_EQ(changes, 0);
    Theme::setScheme(Scheme::dark);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(qApp->palette().color(QPalette::Text), Theme::ink.resolve(Scheme::dark));
    Theme::setScheme(Scheme::light);
    EXPECT_EQ(changes, 2);
    // The lambda holds a reference to the local `changes`, while the shared signal outlives this
    // test: left connected, a later change of scheme would write to a variable that is gone.
    QObject::disconnect(connection);
}

TEST(Theme, FontsArePinnedPixelSizesOfTheInstalledFamilies)
{
    struct FontRow {
        const char* name;
        QFont font;
        int pixels;
        int weight;
        bool mono;
    };
    const FontRow rows[] = {
        {"rowTitle", Theme::Fonts::rowTitle(), 14, QFont::DemiBold, false},
        {"body", Theme::Fonts::body(), 13, QFont::Normal, false},
        {"micro", Theme::Fonts::micro(), 11, QFont::Normal, false},
        {"badge", Theme::Fonts::badge(), 12, QFont::Medium, false},
        {"metaMono", Theme::Fonts::metaMono(), 12, QFont::Normal, true},
        {"kpiNum", Theme::Fonts::kpiNum(), 26, QFont::DemiBold, false},
    };
    for (const FontRow& row : rows) {
        // pixelSize() is -1 for a font set in points, so this also proves that the size was given
        // in pixels.
        EXPECT_EQ(row.font.pixelSize(), row.pixels) << row.name;
        EXPECT_EQ(row.font.weight(), row.weight) << row.name;
        // The families of fonts-inter and fonts-jetbrains-mono, not a fallback.
        EXPECT_EQ(QFontInfo(row.font).family(), row.mono ? "JetBrains Mono" : "Inter") << row.name;
    }
}
