#pragma once

// The main window's left column: the brand mark, the "Computer" and "Storage"
// section rows, the status card and the Settings row, 180/200/220 px wide by
// the window's size class. The shell hands it everything it shows. With the
// keyboard on a row, Up and Down choose the row above or below, and Enter,
// Return or Space choose the row itself.

#include <QWidget>

#include <map>
#include <optional>

#include "app/kit/ShellSize.h"
#include "app/shell/AppSection.h"
#include "core/health/Health.h"

namespace lumetry {

class ScrollPanel;
class StatusDot;
class ThemedLabel;

class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(QWidget* parent = nullptr);

    void setSection(AppSection section);
    AppSection section() const { return section_; }
    void setStatus(std::optional<Health> health, const QString& headline, const std::optional<QString>& tip);
    void setSize(ShellSize size);
    void setUnread(long long unread);

    // "99+" from 100 on; none below 1.
    static std::optional<QString> unreadText(long long unread);
    static int widthFor(ShellSize size) { return 180 + 20 * rawValue(size); }
    // The row of a section, for the tour's anchors and for tests.
    QWidget* row(AppSection section) const;

signals:
    void sectionChosen(AppSection section);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Row;
    void choose(AppSection section);
    AppSection section_ = AppSection::monitor;
    std::map<AppSection, Row*> rows_;
    StatusDot* dot_;
    ThemedLabel* headline_;
    ThemedLabel* tip_;
};

}  // namespace lumetry
