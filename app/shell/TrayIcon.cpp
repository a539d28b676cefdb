#include "app/shell/TrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "app/shell/MenuBarLabel.h"

namespace lumetry {

TrayIcon::TrayIcon(Theme::Scheme trayScheme, QObject* parent)
    : QObject(parent), tray_(new QSystemTrayIcon(this)), menu_(new QMenu), trayScheme_(trayScheme)
{
    menu_->addAction("Open Lumetry", this, &TrayIcon::openWindowRequested);
    menu_->addSeparator();
    menu_->addAction("Quit Lumetry", QCoreApplication::instance(), &QCoreApplication::quit);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
        const QRect at = tray_->geometry();
        emit clicked(at.isEmpty() ? QCursor::pos() : at.center());
    });
    repaint();
}

TrayIcon::~TrayIcon() { delete menu_; }

void TrayIcon::setHealth(std::optional<Health> health)
{
    // Verdicts come every few seconds; the icon changes only with the health.
    if (health == health_) return;
    health_ = health;
    repaint();
}

void TrayIcon::setTrayScheme(Theme::Scheme scheme)
{
    if (scheme == trayScheme_) return;
    trayScheme_ = scheme;
    repaint();
}

void TrayIcon::repaint()
{
    tray_->setToolTip(MenuBarLabel::accessibilityLabel(health_));
    // Drawing the owl costs more than the main window's first steps, and the
    // icon is shown after them: a hidden icon is drawn when shown.
    drawn_ = false;
    if (tray_->isVisible()) draw();
}

void TrayIcon::draw() const
{
    // Trays draw square icons: the 22 × 16 label sits centred on 22 × 22,
    // painted there so that its rim has room above and below.
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        QImage square(QSize(22, 22) * dpr, QImage::Format_ARGB32_Premultiplied);
        square.setDevicePixelRatio(dpr);
        square.fill(Qt::transparent);
        QPainter p(&square);
        p.translate(0, 3);
        MenuBarLabel::paint(p, health_, trayScheme_);
        p.end();
        icon.addPixmap(QPixmap::fromImage(square));
    }
    tray_->setIcon(icon);
    drawn_ = true;
}

void TrayIcon::show()
{
    if (!drawn_) draw();
    tray_->show();
}

QSystemTrayIcon* TrayIcon::systemTrayIcon() const
{
    if (!drawn_) draw();
    return tray_;
}

bool TrayIcon::isVisible() const { return tray_->isVisible(); }

QRect TrayIcon::geometry() const { return tray_->geometry(); }

}  // namespace lumetry

#include "moc_TrayIcon.cpp"
