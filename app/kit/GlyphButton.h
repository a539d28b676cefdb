#pragma once

// A plain button that shows one of our glyphs, `size` px square inside a
// 2 px margin, in a colour resolved when it is made; at half opacity while
// disabled. Takes no keyboard focus.
//     auto* show = new GlyphButton("magnifyingglass", 11, Theme::ink3());

#include <QAbstractButton>
#include <QColor>

#include <string>

namespace lumetry {

class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(std::string name, int size, const QColor& color, QWidget* parent = nullptr);
    void setGlyph(std::string name, const QColor& color);
    const std::string& name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    int size_;
    QColor color_;
};

}  // namespace lumetry
