#include "app/space/SpaceStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace lumetry::SpaceStyle {

namespace {

bool& darkFlag()
{
    static bool dark = false;
    return dark;
}

QColor rgb(unsigned hex, double alpha = 1.0)
{
    QColor c((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

}  // namespace

void setDark(bool dark) { darkFlag() = dark; }

QColor color(Color c)
{
    const bool d = darkFlag();
    switch (c) {
        case Color::win: return d ? rgb(0x0F141B) : rgb(0xFFFFFF);
        case Color::bar: return d ? rgb(0x151C26) : rgb(0xF6F8FB);
        case Color::panel: return d ? rgb(0x18202B) : rgb(0xF1F4F8);
        case Color::panel2: return d ? rgb(0x212A37) : rgb(0xE5EAF0);
        case Color::line: return d ? rgb(0x9DB0C6, 0.14) : rgb(0x142337, 0.09);
        case Color::line2: return d ? rgb(0x9DB0C6, 0.22) : rgb(0x142337, 0.15);
        case Color::ink: return d ? rgb(0xF0F4F9) : rgb(0x17202B);
        case Color::ink2: return d ? rgb(0xAAB6C4) : rgb(0x54606F);
        case Color::ink3: return d ? rgb(0x8D97A6) : rgb(0x596270);
        case Color::accent: return d ? rgb(0x6E93FF) : rgb(0x2E5CE6);
        case Color::accentInk: return rgb(0xFFFFFF);
        case Color::palette0: return d ? rgb(0x5B9BFF) : rgb(0x2F6DDF);
        case Color::palette1: return d ? rgb(0x9E8CFF) : rgb(0x6A50D6);
        case Color::palette2: return d ? rgb(0x36BEF0) : rgb(0x1288C4);
        case Color::palette3: return d ? rgb(0x9AA5B4) : rgb(0x5F6B7A);
        case Color::palette4: return d ? rgb(0x8D96FF) : rgb(0x4A56C9);
        case Color::palette5: return d ? rgb(0xE58AC8) : rgb(0xA3478F);
    }
    return {};
}

QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

QFont system(int pixelSize, bool semibold)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(pixelSize);
    if (semibold) f.setWeight(QFont::DemiBold);
    return f;
}

QFont font(Font f)
{
    switch (f) {
        case Font::rowTitle: return system(14, true);
        case Font::body: return system(13);
        case Font::badge: {
            QFont b = system(12);
            b.setWeight(QFont::Medium);
            return b;
        }
        case Font::metaMono:
        case Font::micro:
        case Font::microLabel: {
            if (f == Font::micro) return system(11);
            QFont m(QStringLiteral("JetBrains Mono"));
            m.setStyleHint(QFont::Monospace);
            m.setPixelSize(f == Font::metaMono ? 12 : 11);
            if (f == Font::microLabel) {
                m.setWeight(QFont::Medium);
                m.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
            }
            return m;
        }
    }
    return system(13);
}

void symbol(QPainter& p, const QString& name, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(r.width(), r.height());
    const QRectF b(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    QPen pen(c, std::max(1.2, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const auto at = [&](double x, double y) { return QPointF(b.left() + x * s, b.top() + y * s); };
    if (name == "square" || name == "checkmark.square.fill") {
        const QRectF box = b.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1);
        if (name == "square") {
            p.drawRoundedRect(box, s * 0.18, s * 0.18);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(box, s * 0.18, s * 0.18);
            p.setPen(QPen(color(Color::win), std::max(1.4, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({at(0.3, 0.52), at(0.45, 0.67), at(0.72, 0.36)}));
        }
    } else if (name == "lock.fill") {
        p.drawArc(QRectF(at(0.32, 0.12), at(0.68, 0.5)), 0, 180 * 16);
        p.drawLine(at(0.32, 0.31), at(0.32, 0.45));
        p.drawLine(at(0.68, 0.31), at(0.68, 0.45));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(at(0.22, 0.44), at(0.78, 0.9)), s * 0.08, s * 0.08);
    } else if (name == "folder.fill" || name == "folder") {
        QPainterPath path;
        path.moveTo(at(0.08, 0.25));
        path.lineTo(at(0.4, 0.25));
        path.lineTo(at(0.48, 0.35));
        path.lineTo(at(0.92, 0.35));
        path.lineTo(at(0.92, 0.82));
        path.lineTo(at(0.08, 0.82));
        path.closeSubpath();
        if (name == "folder.fill") {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
        }
        p.drawPath(path);
    } else if (name == "doc.fill") {
        QPainterPath path;
        path.moveTo(at(0.22, 0.08));
        path.lineTo(at(0.6, 0.08));
        path.lineTo(at(0.8, 0.28));
        path.lineTo(at(0.8, 0.92));
        path.lineTo(at(0.22, 0.92));
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(path);
    } else if (name == "chevron.right" || name == "chevron.left") {
        const bool right = name == "chevron.right";
        p.drawPolyline(QPolygonF({at(right ? 0.38 : 0.62, 0.2), at(right ? 0.64 : 0.36, 0.5),
                                  at(right ? 0.38 : 0.62, 0.8)}));
    } else if (name == "trash") {
        p.drawLine(at(0.15, 0.25), at(0.85, 0.25));
        p.drawPolyline(QPolygonF({at(0.38, 0.25), at(0.42, 0.12), at(0.58, 0.12), at(0.62, 0.25)}));
        p.drawPolyline(QPolygonF({at(0.25, 0.25), at(0.3, 0.9), at(0.7, 0.9), at(0.75, 0.25)}));
        p.drawLine(at(0.43, 0.4), at(0.45, 0.76));
        p.drawLine(at(0.57, 0.4), at(0.55, 0.76));
    } else if (name == "xmark") {
        p.drawLine(at(0.25, 0.25), at(0.75, 0.75));
        p.drawLine(at(0.75, 0.25), at(0.25, 0.75));
    } else if (name == "magnifyingglass") {
        p.drawEllipse(QRectF(at(0.15, 0.15), at(0.62, 0.62)));
        p.drawLine(at(0.56, 0.56), at(0.85, 0.85));
    } else if (name == "plus.circle" || name == "minus.circle" || name == "arrow.right.circle" ||
               name == "exclamationmark.circle") {
        p.drawEllipse(b.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
        if (name == "exclamationmark.circle") {
            p.drawLine(at(0.5, 0.3), at(0.5, 0.55));
            p.drawPoint(at(0.5, 0.7));
        } else if (name == "arrow.right.circle") {
            p.drawLine(at(0.3, 0.5), at(0.7, 0.5));
            p.drawPolyline(QPolygonF({at(0.55, 0.35), at(0.7, 0.5), at(0.55, 0.65)}));
        } else {
            p.drawLine(at(0.32, 0.5), at(0.68, 0.5));
            if (name == "plus.circle") p.drawLine(at(0.5, 0.32), at(0.5, 0.68));
        }
    } else if (name == "exclamationmark.triangle") {
        p.drawPolygon(QPolygonF({at(0.5, 0.12), at(0.9, 0.85), at(0.1, 0.85)}));
        p.drawLine(at(0.5, 0.38), at(0.5, 0.6));
        p.drawPoint(at(0.5, 0.72));
    } else if (name == "chart.pie") {
        p.drawEllipse(b.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
        p.drawLine(at(0.5, 0.5), at(0.5, 0.1));
        p.drawLine(at(0.5, 0.5), at(0.85, 0.7));
    } else {  // circle.dashed and anything unknown
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawEllipse(b.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12));
    }
    p.restore();
}

}  // namespace lumetry::SpaceStyle
