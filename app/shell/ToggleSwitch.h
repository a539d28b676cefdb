#pragma once

// A switch-style toggle, 38 by 22, tinted Theme::accent when on. Its label is
// not drawn; it stays as the accessible name.
//     auto* s = new ToggleSwitch("Open Lumetry at login");
//     connect(s, &QAbstractButton::toggled, this, &SettingsScreen::updateLogin);

#include <QAbstractButton>

namespace lumetry {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Sets the state without emitting toggled().
    void setCheckedQuietly(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumetry
