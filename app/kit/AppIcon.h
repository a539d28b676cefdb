#pragma once

// The monogram tile that stands in for an app's icon: a rounded square
// (radius 0.27 × size) of `tint` with the monogram in bold white at 0.46 × size.
//     new AppIcon("F", Theme::monogramPalette[i], 28);
// AppIdentityIcon shows it whenever no real icon is known.

#include <QWidget>

#include "app/kit/Theme.h"

namespace lumetry {

class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(const QString& monogram, const Theme::Color& tint, double size, QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& box, const QString& monogram, const QColor& tint);
    // The first character of a name, upper-cased; "?" for an empty name.
    static QString monogramOf(const QString& name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString monogram_;
    Theme::Color tint_;
    double size_;
};

}  // namespace lumetry
