#pragma once

// The palette and fonts every view draws with.
//
// Colours are pairs (dark, light) resolved when they are drawn, under the
// current scheme: call them in paintEvent, e.g.
//     p.fillRect(rect(), Theme::bar());
//     p.setPen(Theme::ink2.withAlpha(0.5));
// Switching the scheme (Theme::setScheme) repaints every widget. The capture
// renders under a Theme::ScopedScheme; build the widgets inside that scope.
// Fonts are in pixels (a point of the design is one logical pixel), pinned to
// Inter (fonts-inter) and JetBrains Mono (fonts-jetbrains-mono), with DejaVu
// (fonts-dejavu-core) for any character they lack.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>

#include "core/health/Health.h"

class QApplication;

namespace lumetry {

namespace Theme {

enum class Scheme { light, dark };

// An appearance-dependent colour; values are 0xRRGGBB (upper bits ignored).
struct Color {
    std::uint32_t dark = 0;
    std::uint32_t light = 0;
    double darkAlpha = 1;
    double lightAlpha = 1;

    QColor resolve(Scheme scheme) const;
    // Resolved under the current scheme.
    QColor operator()() const;
    // The resolved colour with its alpha multiplied by `opacity`.
    QColor withOpacity(double opacity) const;

    bool operator==(const Color&) const = default;
};

// The only way the palette is built.
constexpr Color dyn(std::uint32_t dark, std::uint32_t light, double darkAlpha, double lightAlpha)
{
    return {dark & 0xFFFFFFu, light & 0xFFFFFFu, darkAlpha, lightAlpha};
}

inline constexpr Color win = dyn(0x0F141B, 0xFFFFFF, 1, 1);
inline constexpr Color bar = dyn(0x141A23, 0xF4F6F9, 1, 1);
inline constexpr Color panel = dyn(0x1A212C, 0xEEF1F5, 1, 1);
inline constexpr Color panel2 = dyn(0x212A37, 0xE5EAF0, 1, 1);
inline constexpr Color line = dyn(0x9DB0C6, 0x142337, 0.14, 0.09);
inline constexpr Color line2 = dyn(0x9DB0C6, 0x142337, 0.22, 0.15);
inline constexpr Color ink = dyn(0xF0F4F9, 0x17202B, 1, 1);
inline constexpr Color ink2 = dyn(0xAAB6C4, 0x54606F, 1, 1);
inline constexpr Color ink3 = dyn(0x8D97A6, 0x596270, 1, 1);
inline constexpr Color accent = dyn(0x6E93FF, 0x2E5CE6, 1, 1);
inline constexpr Color accentDim = dyn(0x6E93FF, 0x2E5CE6, 0.16, 0.12);
inline constexpr Color accentInk = dyn(0x0B1220, 0xFFFFFF, 1, 1);
inline constexpr Color teal = dyn(0x2FE4CE, 0x0FB29D, 1, 1);
inline constexpr Color coral = dyn(0xFF7A66, 0xE14E36, 1, 1);
inline constexpr Color amber = dyn(0xF5B23B, 0xBF8420, 1, 1);
inline constexpr Color violet = dyn(0x9B8CFF, 0x7A67E6, 1, 1);
inline constexpr Color tealDim = dyn(0x2FE4CE, 0x0FB29D, 0.13, 0.13);
inline constexpr Color coralDim = dyn(0xFF7A66, 0xE14E36, 0.13, 0.12);
inline constexpr Color amberDim = dyn(0xF5B23B, 0xBF8420, 0.13, 0.13);
// Fixed colours the design names outright.
inline constexpr Color white = dyn(0xFFFFFF, 0xFFFFFF, 1, 1);
inline constexpr Color clear = dyn(0x000000, 0x000000, 0, 0);

// The monogram tiles' colours; an app's identity hashes to an index.
inline constexpr std::array<Color, 6> monogramPalette{
    dyn(0x5B9BFF, 0x2F6DDF, 1, 1), dyn(0x9E8CFF, 0x6A50D6, 1, 1), dyn(0x36BEF0, 0x1288C4, 1, 1),
    dyn(0x9AA5B4, 0x5F6B7A, 1, 1), dyn(0x8D96FF, 0x4A56C9, 1, 1), dyn(0xE58AC8, 0xA3478F, 1, 1),
};

// The colour of a health wherever it shows (dots, strips, pills, figures,
// gauges): teal, amber or coral; `none` before there is a verdict.
const Color& healthColor(std::optional<Health> health, const Color& none = ink3);
// Its dim partner, the fill behind text in the health colour (badges, pills).
const Color& healthDim(std::optional<Health> health, const Color& none = panel);

// The scheme colours resolve under. Main thread only.
Scheme scheme();
// Changes the scheme, rebuilds the application palette, repaints every
// widget and emits SchemeSignal::schemeChanged; nothing happens for the
// scheme already in force.
void setScheme(Scheme scheme);

// Renders under a scheme for the lifetime of the object, without repainting
// anything on screen; the previous scheme and palette come back after.
class ScopedScheme {
public:
    explicit ScopedScheme(Scheme scheme);
    ~ScopedScheme();
    ScopedScheme(const ScopedScheme&) = delete;
    ScopedScheme& operator=(const ScopedScheme&) = delete;

private:
    Scheme previous_;
    QPalette previousPalette_;
};

// The families the fonts are pinned to.
inline constexpr const char* sansFamily = "Inter";
inline constexpr const char* monoFamily = "JetBrains Mono";
inline constexpr const char* fallbackSansFamily = "DejaVu Sans";
inline constexpr const char* fallbackMonoFamily = "DejaVu Sans Mono";

// The fonts by role, in pixels, of the pinned families. A view takes its font
// from here rather than building one, so that a role looks the same on every
// screen.
namespace Fonts {
QFont rowTitle();       // 14 semibold: row titles, the panel header, tooltip titles
QFont body();           // 13 regular: running text
QFont bodyStrong();     // 13 semibold: a headline inside running text
QFont micro();          // 11 regular: small captions, legends, tags
QFont badge();          // 12 medium: button labels, badges
QFont metaMono();       // 12 regular monospaced: figures, sizes, identifiers, times
QFont kpiNum();         // 26 semibold: the large figure of a stat tile
QFont title();          // 20 semibold: a screen's title; the size in the details panel
QFont heading();        // 16 semibold: the title of a sheet, an inspector or a details panel
QFont figure();         // 15 semibold: the size in the map's tooltip
QFont bodyMono();       // 13 regular monospaced: the figures of the live rows
QFont microMono();      // 11 regular monospaced: the figures of alert and slow rows, paths
QFont axisMono();       // 10 regular monospaced: a chart's axis labels
QFont caption();        // 11 medium monospaced, tracked 1.2: MicroLabel's upper-case caption
QFont columnCaption();  // 10 medium monospaced, tracked 1: a list's column titles
// Bold at 0.46 of `height`: the letter of an app's tile, the word beside the owl.
QFont mark(double height);
}  // namespace Fonts

// The palette standard widgets (line edits, scroll bars, menus) use under a scheme.
QPalette palette(Scheme scheme);

// Once at start: the Fusion style, the pinned fonts and the current scheme's palette.
void install(QApplication& app);

}  // namespace Theme

}  // namespace lumetry
