#pragma once

// Every text a widget and its children draw, with the box each run of text
// takes, the area it was clipped to, its colour and size, so a test can tell a
// text drawn whole from one cut by its box, its widget or an ellipsis, and two
// texts drawn over each other; and the lines they stroke (arcs, curves) as
// drawn, not as the pixels their pens cover. Widgets render into it as into an image:
//     const std::vector<test::DrawnText> texts = test::drawnTexts(widget);

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace lumetry::test {

struct DrawnText {
    QString text;
    QRectF box;         // the run's advance by its line height, in the rendered widget's pixels
    QRectF clip;        // what of the widget it could show in
    QColor color;       // the pen it was drawn with
    int pixelSize = 0;  // its font's size in pixels

    // Whole: nothing of it falls outside its clip (half a pixel of rounding
    // allowed) and it holds no ellipsis put in for what didn't fit.
    bool whole() const
    {
        const double slack = 0.6;
        const bool inside = clip.adjusted(-slack, -slack, slack, slack).contains(box);
        return inside && !text.contains(QChar(0x2026));
    }
    // The horizontal extents of two runs on the same line overlap.
    bool overlaps(const DrawnText& other) const
    {
        const QRectF a = box.adjusted(0.5, 0.5, -0.5, -0.5), b = other.box.adjusted(0.5, 0.5, -0.5, -0.5);
        return a.intersects(b);
    }
    std::string describe() const
    {
        auto r = [](const QRectF& f) {
            return "(" + std::to_string(int(f.left())) + "," + std::to_string(int(f.top())) + " " +
                   std::to_string(int(f.width())) + "x" + std::to_string(int(f.height())) + ")";
        };
        return "\"" + text.toStdString() + "\" at " + r(box) + " in " + r(clip);
    }
};

// A line stroked as a path (an arc, a curve), in the rendered widget's
// pixels, with its pen's colour.
struct DrawnStroke {
    QPainterPath path;
    QColor color;
};

namespace drawn_texts_detail {

class Engine : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<DrawnText> texts;
    std::vector<DrawnStroke> strokes;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath& path) override
    {
        if (state->pen().style() != Qt::NoPen) strokes.push_back({state->transform().map(path), state->pen().color()});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        if (item.text().trimmed().isEmpty()) return;
        const QTransform toDevice = state->transform();
        const QRectF box =
            toDevice.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        constexpr double far = 1e6;
        QRectF clip(-far, -far, 2 * far, 2 * far);
        if (!systemClip().isEmpty()) clip = clip.intersected(QRectF(systemClip().boundingRect()));
        if (QPainter* p = painter(); p && p->hasClipping())
            clip = clip.intersected(toDevice.mapRect(p->clipBoundingRect()));
        texts.push_back({item.text(), box, clip, state->pen().color(), item.font().pixelSize()});
    }
};

class Device : public QPaintDevice {
public:
    explicit Device(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    Engine& engine() { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            case PdmNumColors: return std::numeric_limits<int>::max();
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return QPaintDevice::metric(m);
        }
    }

private:
    QSize size_;
    mutable Engine engine_;
};

}  // namespace drawn_texts_detail

// The texts `widget` (laid out and shown already) and its visible children
// draw, in the widget's pixels.
inline std::vector<DrawnText> drawnTexts(QWidget* widget)
{
    drawn_texts_detail::Device device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine().texts;
}

// The paths `widget` (laid out and shown already) and its visible children
// stroke, in the widget's pixels.
inline std::vector<DrawnStroke> drawnStrokes(QWidget* widget)
{
    drawn_texts_detail::Device device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine().strokes;
}

// The pairs of runs among `texts` that overlap, described for a failure.
inline std::vector<std::string> overlapping(const std::vector<DrawnText>& texts)
{
    std::vector<std::string> out;
    for (std::size_t a = 0; a < texts.size(); ++a)
        for (std::size_t b = a + 1; b < texts.size(); ++b)
            if (texts[a].overlaps(texts[b])) out.push_back(texts[a].describe() + " over " + texts[b].describe());
    return out;
}

// The runs among `texts` that aren't drawn whole, described for a failure.
inline std::vector<std::string> cut(const std::vector<DrawnText>& texts)
{
    std::vector<std::string> out;
    for (const DrawnText& t : texts)
        if (!t.whole()) out.push_back(t.describe());
    return out;
}

}  // namespace lumetry::test
