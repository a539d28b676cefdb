#pragma once

// A status capsule: an optional 6 px dot and a one-line text in `tint` on a
// `dim` capsule, padded 9 by 3. For a health pass its colour and dim partner:
//     new Badge("Healthy", Theme::teal, Theme::tealDim, true, false);

#include <QWidget>

#include "app/kit/Theme.h"

class QPainter;

namespace lumetry {

class Badge : public QWidget {
    Q_OBJECT
public:
    Badge(const QString& text, const Theme::Color& tint, const Theme::Color& dim, bool dot, bool mono,
          QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColors(const Theme::Color& tint, const Theme::Color& dim);
    // The size and look of a badge, for views that draw rows themselves.
    static QSize size(const QString& text, bool dot, bool mono);
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, const Theme::Color& tint,
                      const Theme::Color& dim, bool dot, bool mono);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Theme::Color tint_;
    Theme::Color dim_;
    bool dot_;
    bool mono_;
};

}  // namespace lumetry
