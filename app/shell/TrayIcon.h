#pragma once

// Lumetry's icon in the system tray: the MenuBarLabel image of the overall
// health, drawn again on every change of it and of the tray's scheme, once
// the icon is shown; its tooltip is the accessible label. The tray's scheme is the desktop's: the
// user's appearance choice for Lumetry's own windows doesn't reach the tray.
// A click asks for the panel (or the window); the context menu opens the
// window or quits.

#include <QObject>
#include <QPoint>

#include <optional>

#include "app/kit/Theme.h"
#include "core/health/Health.h"

class QMenu;
class QSystemTrayIcon;

namespace lumetry {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(Theme::Scheme trayScheme = Theme::Scheme::light, QObject* parent = nullptr);
    ~TrayIcon() override;

    void setHealth(std::optional<Health> health);
    std::optional<Health> health() const { return health_; }
    void setTrayScheme(Theme::Scheme scheme);
    Theme::Scheme trayScheme() const { return trayScheme_; }
    void show();
    bool isVisible() const;
    // The icon as the tray shows it, drawn now if it is not yet.
    QSystemTrayIcon* systemTrayIcon() const;
    // Where the icon sits on screen, empty when the tray doesn't say.
    QRect geometry() const;

signals:
    // A click on the icon; `at` is the icon's centre or the pointer.
    void clicked(QPoint at);
    void openWindowRequested();

private:
    void repaint();
    void draw() const;

    QSystemTrayIcon* tray_;
    QMenu* menu_;
    std::optional<Health> health_;
    Theme::Scheme trayScheme_;
    mutable bool drawn_ = false;
};

}  // namespace lumetry
