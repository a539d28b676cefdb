/*
 * Fills a fixed square with an app icon once one is known, and with a monogram tile until then.
 * setIdentity passes a changed identity to resolve, which sets icon_ from the resolver's cache or
 * later from its callback, and paintEvent picks the look by whether icon_ holds anything.
 */
#include "app/kit/AppIdentityIcon.h"

#include <QPainter>

#include <cmath>

#include "app/kit/AppIcon.h"
#include "app/kit/AppIconResolver.h"

namespace lumetry {

AppIdentityIcon::AppIdentityIcon(AppIconResolver& resolver, const std::optional<QString>& identity,
                                 const QString& monogram, const Theme::Color& tint, double size, QWidget* parent)
    : QWidget(parent), resolver_(resolver), size_(size)
{
    setFixedSize(sizeHint());
    setIdentity(identity, monogram, tint);
}

QSize AppIdentityIcon::sizeHint() const
{
    const int s = int(std::lround(size_));
    return {s, s};
}

void AppIdentityIcon::setIdentity(const std::optional<QString>& identity, const QString& monogram,
                                  const Theme::Color& tint)
{
    monogram_ = monogram;
    tint_ = tint;
    // With the same identity again only the monogram and tint change; the icon or a pending
    // request stays.
    if (identity != identity_ || generation_ == 0) {
        identity_ = identity;
        resolve();
    }
    update();
}

void AppIdentityIcon::resolve()
{
    // Counted up before the early returns, so a switch to an empty or cached identity outdates a
    // pending answer too: request 1 finds generation_ at 2 and is dropped.
    const quint64 generation = ++generation_;
    icon_.reset();
    if (!identity_ || identity_->isEmpty()) return;
    // A cached "none" ends here as well, with icon_ empty.
    if (const auto state = resolver_.peek(*identity_); state.cached) {
        icon_ = state.icon;
        return;
    }
    resolver_.icon(*identity_, this, [this, generation](std::optional<QImage> icon) {
        // An answer for an identity this view has since left is dropped.
        if (generation != generation_) return;
        icon_ = std::move(icon);
        update();
    });
}

void AppIdentityIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF box(rect());
    if (icon_) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(box, *icon_);
        return;
    }
    AppIcon::paint(p, box, monogram_, tint_());
}

}  // namespace lumetry

#include "moc_AppIdentityIcon.cpp"
