#pragma once

// The strip above the section's screen: on Monitor the app search field, the
// inspector toggle where the inspector is not docked, and the health pill at
// the trailing end. 46 px high on Theme::bar with a rule along the bottom.

#include <QWidget>

#include <optional>

#include "core/health/Health.h"

class QLineEdit;
class QAbstractButton;

namespace lumetry {

class StatusPill;

class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);

    void setSearchText(const QString& text);
    QString searchText() const;
    void setShowsSearch(bool shows);
    // None hides the toggle; a value shows it open or closed.
    void setInspectorToggle(std::optional<bool> open);
    void setStatus(std::optional<Health> health, const QString& status);

    StatusPill* pill() const { return pill_; }
    QWidget* searchField() const { return search_; }
    QAbstractButton* clearButton() const { return clear_; }
    QAbstractButton* inspectorToggle() const { return toggle_; }

    static QString toggleHelp(bool open) { return open ? "Hide the details panel" : "Show the details panel"; }

signals:
    void searchTextEdited(const QString& text);
    void inspectorToggled(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* search_;
    QLineEdit* field_;
    QAbstractButton* clear_;
    QAbstractButton* toggle_;
    StatusPill* pill_;
    bool open_ = false;
};

}  // namespace lumetry
