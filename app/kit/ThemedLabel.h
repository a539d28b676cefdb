#pragma once

// A plain-text label in a Theme colour and font; the colour follows the
// scheme at every paint. Untrusted text is safe: the format is PlainText.
//     auto* name = new ThemedLabel(appName, Theme::Fonts::body(), Theme::ink);
//     name->setWordWrap(true);

#include <QLabel>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme::Color color_ = Theme::ink;
    double opacity_ = 1;
};

}  // namespace lumetry
