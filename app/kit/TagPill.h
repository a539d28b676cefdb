#pragma once

// A short tag: 11 px text on a rounded rectangle (radius 5), padded 6 by 1.5;
// always one line at its full width, never elided or wrapped.
//     new TagPill("Developer", Theme::ink2, Theme::panel);

#include <QWidget>

#include "app/kit/Theme.h"

namespace lumetry {

class TagPill : public QWidget {
    Q_OBJECT
public:
    TagPill(const QString& text, const Theme::Color& color, const Theme::Color& bg, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Theme::Color color_;
    Theme::Color bg_;
};

}  // namespace lumetry
