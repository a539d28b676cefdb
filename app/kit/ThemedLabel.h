#pragma once

// A plain-text label in a Theme colour and font; the colour follows the
// scheme at every paint. Untrusted text is safe: the format is PlainText.
//     auto* name = new ThemedLabel(appName, Theme::Fonts::body(), Theme::ink);
//     name->setWordWrap(true);

#include <QLabel>

#include <array>
#include <optional>
#include <utility>

#include "app/kit/Theme.h"

namespace lumetry {

class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent = nullptr);
    explicit ThemedLabel(QWidget* parent = nullptr);

    Theme::Color color() const { return color_; }
    void setColor(const Theme::Color& color);
    // Opacity multiplied into the colour (1 = as the palette has it).
    void setOpacity(double opacity);

    // QLabel's answer, kept: QLabel lays its text out anew for every call,
    // twice for a selectable one, and one layout pass asks the same label the
    // same width several times.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything QLabel's height for a width depends on, besides the width.
    struct Shape {
        QString text;
        QFont font;
        QMargins margins;
        int frame, margin, indent, minimumWidth;
        Qt::Alignment alignment;
        Qt::TextFormat format;
        Qt::LayoutDirection direction;
        bool wordWrap;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;

    Theme::Color color_ = Theme::ink;
    double opacity_ = 1;
    mutable std::optional<Shape> measured_;
    // (width, height) pairs for `measured_`, the newest first.
    mutable std::array<std::pair<int, int>, 4> heights_{};
    mutable int heightCount_ = 0;
};

}  // namespace lumetry
