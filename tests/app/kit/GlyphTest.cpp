/*
 * Judges glyphs by the pixels they leave. inkOf paints one on a transparent canvas and reports how
 * many pixels took ink and the rectangle around them; the tests use this to check that known names
 * draw inside their box and that unknown names or empty boxes draw nothing. The cut-out test reads
 * single pixels of a finished pixmap instead.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/kit/Glyph.h"

using namespace lumetry;

namespace {

// Painted pixels of a glyph in a box inside a larger canvas: count and bounds.
struct Ink {
    int pixels = 0;
    QRect bounds;
};

Ink inkOf(std::string_view name, const QRectF& box, QSize canvas = {48, 48})
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would otherwise be counted as ink.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        Glyph::paint(p, name, box, Qt::black);
    }
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Even the faintest antialiased edge counts, so the bounds are the widest reach of the
            // glyph.
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++ink.pixels;
                ink.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

}  // namespace

TEST(Glyph, EverySymbolTheScreensNameIsDrawnInsideItsBox)
{
    const char* used[] = {
        "waveform.path.ecg",
        "checklist",
        "clock.arrow.circlepath",
        "bell",
        "chart.pie",
        "sparkles",
        "gearshape",
        "magnifyingglass",
        "xmark",
        "xmark.circle.fill",
        "sidebar.right",
        "arrow.clockwise",
        "memorychip",
        "battery.25",
        "cursorarrow.click",
        "trash",
        "lock.fill",
        "checkmark.square.fill",
        "minus.square.fill",
        "square",
        "exclamationmark.triangle",
        "exclamationmark.circle",
        "plus.circle",
        "minus.circle",
        "folder",
        "folder.fill",
        "doc.fill",
        "circle.dashed",
        "circle.fill",
        "chevron.right",
        "chevron.left",
        "chevron.down",
        "arrow.right",
        "arrow.right.circle",
        "arrow.up",
        "arrow.down",
        "minus",
        "hand.wave",
    };
    // Covers pixels 12 to 35 of the 48-pixel canvas, so a glyph that overshoots leaves ink to find
    // instead of being cut at the image's edge. With the allowance below, ink may lie from 11 to
    // 36.
    const QRectF box(12, 12, 24, 24);
    for (const char* name : used) {
        ASSERT_TRUE(Glyph::exists(name)) << name;
        const Ink ink = inkOf(name, box);
        EXPECT_GT(ink.pixels, 20) << name;
        // Antialiasing may touch the pixel next to the box, never more.
        EXPECT_TRUE(box.toAlignedRect().adjusted(-1, -1, 1, 1).contains(ink.bounds)) << name;
    }
}

TEST(Glyph, AnUnknownNameOrAnEmptyBoxDrawsNothing)
{
    EXPECT_FALSE(Glyph::exists("no.such.symbol"));
    EXPECT_EQ(inkOf("no.such.symbol", QRectF(0, 0, 24, 24)).pixels, 0);
    EXPECT_EQ(inkOf("bell", QRectF(10, 10, 0, 24)).pixels, 0);
}

TEST(Glyph, AFilledCutOutLeavesItsMarkTransparent)
{
    // The centre of the cross in xmark.circle.fill is a hole, its rim is ink.
    const QPixmap pm = Glyph::pixmap("xmark.circle.fill", 48, Qt::black);
    const QImage image = pm.toImage();
    EXPECT_EQ(qAlpha(image.pixel(24, 24)), 0);
    // 18 pixels straight above the centre: solid rim, fully opaque.
    EXPECT_EQ(qAlpha(image.pixel(24, 6)), 255);
}
