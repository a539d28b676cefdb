#pragma once

// One of our glyphs as a widget, `size` px square, in a Theme colour.
//     new GlyphLabel("magnifyingglass", 11, Theme::ink3);

#include <QWidget>

#include <string>

#include "app/kit/Theme.h"

namespace lumetry {

class GlyphLabel : public QWidget {
    Q_OBJECT
public:
    GlyphLabel(std::string name, double size, const Theme::Color& color, QWidget* parent = nullptr);

    void setName(std::string name);
    void setColor(const Theme::Color& color);
    const std::string& name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double size_;
    Theme::Color color_;
};

}  // namespace lumetry
