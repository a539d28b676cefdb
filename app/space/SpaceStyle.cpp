/*
 * Maps the enum names for colours and fonts onto the theme's own values and paints its glyphs for
 * the disk-space views. A colour is looked up through `token` and becomes a QColor only when
 * `color` is called, so a QColor kept across a change of appearance goes stale while a kept token
 * does not. Nothing here holds state.
 */
#include "app/space/SpaceStyle.h"

#include <QPainter>

#include "app/kit/Glyph.h"
#include "app/kit/Theme.h"

namespace lumetry::SpaceStyle {

QColor color(Color c) { return token(c)(); }

const Theme::Color& token(Color c)
{
    switch (c) {
        case Color::win: return Theme::win;
        case Color::bar: return Theme::bar;
        case Color::panel: return Theme::panel;
        case Color::panel2: return Theme::panel2;
        case Color::line: return Theme::line;
        case Color::line2: return Theme::line2;
        case Color::ink: return Theme::ink;
        case Color::ink2: return Theme::ink2;
        case Color::ink3: return Theme::ink3;
        case Color::accent: return Theme::accent;
        case Color::accentInk: return Theme::accentInk;
        case Color::palette0: return Theme::monogramPalette[0];
        case Color::palette1: return Theme::monogramPalette[1];
        case Color::palette2: return Theme::monogramPalette[2];
        case Color::palette3: return Theme::monogramPalette[3];
        case Color::palette4: return Theme::monogramPalette[4];
        case Color::palette5: return Theme::monogramPalette[5];
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // still warn when a new enumerator has no line.
    return Theme::ink;
}

QColor withAlpha(QColor c, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 on a colour at 0.8
    // gives 0.4.
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

QFont system(int pixelSize, bool semibold)
{
    return Theme::font(pixelSize, semibold ? QFont::DemiBold : QFont::Normal);
}

QFont font(Font f)
{
    switch (f) {
        case Font::rowTitle: return Theme::Fonts::rowTitle();
        case Font::body: return Theme::Fonts::body();
        case Font::badge: return Theme::Fonts::badge();
        case Font::metaMono: return Theme::Fonts::metaMono();
        case Font::micro: return Theme::Fonts::micro();
        case Font::microLabel: {
            QFont m = Theme::font(11, QFont::Medium, true);
            m.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
            return m;
        }
    }
    return Theme::Fonts::body();
}

void symbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    // The string_view below only borrows these bytes, so the array has to live until the painting
    // returns.
    const QByteArray utf8 = name.toUtf8();
    Glyph::paint(painter, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), rect, color);
}

}  // namespace lumetry::SpaceStyle
