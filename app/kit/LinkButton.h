#pragma once

// A borderless text button in a Theme colour, as wide as its text: "Scan
// again", "Clear list", the breadcrumb's folders. "&" shows as itself, never
// as a keyboard accelerator. Takes no keyboard focus.
//     auto* again = new LinkButton("Scan again", Theme::Fonts::metaMono(), Theme::accent);

#include <QPushButton>

#include "app/kit/Theme.h"

namespace lumetry {

class LinkButton : public QPushButton {
    Q_OBJECT
public:
    LinkButton(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString plainText() const;
    Theme::Color color_;
};

}  // namespace lumetry
