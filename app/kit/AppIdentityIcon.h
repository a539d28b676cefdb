#pragma once

// An app's icon where one is installed, else its monogram tile (AppIcon).
// Starts with the monogram and swaps in the icon when the resolver answers;
// a change of identity drops any answer still coming for the old one. No
// identity (or an empty one) never asks the resolver.
//     auto* icon = new AppIdentityIcon(AppIcons::shared(), bundleID, AppIcon::monogramOf(name),
//         Theme::monogramPalette[AppIconIdentity::colorIndex(appID, 6)], 28);

#include <QImage>
#include <QWidget>

#include <optional>

#include "app/kit/Theme.h"

namespace lumetry {

class AppIconResolver;

class AppIdentityIcon : public QWidget {
    Q_OBJECT
public:
    AppIdentityIcon(AppIconResolver& resolver, const std::optional<QString>& identity, const QString& monogram,
                    const Theme::Color& tint, double size, QWidget* parent = nullptr);

    void setIdentity(const std::optional<QString>& identity, const QString& monogram, const Theme::Color& tint);
    bool showsIcon() const { return icon_.has_value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resolve();

    AppIconResolver& resolver_;
    std::optional<QString> identity_;
    QString monogram_;
    Theme::Color tint_;
    double size_;
    std::optional<QImage> icon_;
    quint64 generation_ = 0;
};

}  // namespace lumetry
