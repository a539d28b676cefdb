#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace lumetry {

// A row at the end of the tray panel that behaves like a menu item: it
// lights up in the accent colour under the pointer and acts on a click, or on
// Return, Enter or Space while it has the keyboard (its focus ring shows).
class PanelMenuRow : public QAbstractButton {
    Q_OBJECT
public:
    PanelMenuRow(const QString& title, const std::optional<QString>& detail, const std::optional<QString>& shortcut,
                 std::function<void()> action, QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }
    QString title() const { return title_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString title_;
    std::optional<QString> detail_;
    std::optional<QString> shortcut_;
    bool hovering_ = false;
};

}  // namespace lumetry
