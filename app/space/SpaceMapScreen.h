#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "app/section/SectionContext.h"
#include "core/base/Date.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;

namespace lumetry {

class ConfirmMoveDialog;
class DetailsPanel;
class FolderList;
class SpaceMapModel;
class SunburstView;
class Spinner;
class GlyphButton;
class UserDefaults;

// The "Disk cleanup" section: a prompt before the first scan, the scan's
// progress, a failure, or the scanned tree with its breadcrumb, the folder
// list or the rings (with the small rings beside the list), the details
// panel and the delete tray. Every action is a call on the model.
class SpaceMapScreen : public QWidget {
    Q_OBJECT
public:
    // `showsRings` pins list or rings for a rendering that must not touch the
    // user's choice; without it the screen follows and writes "storage.showsRings"
    // in `defaults` (the application's own store when none is given).
    explicit SpaceMapScreen(SpaceMapModel& model, std::optional<bool> showsRings = std::nullopt,
                            UserDefaults* defaults = nullptr, QWidget* parent = nullptr);

    // The window's screen: a live model of the user's home, owned by the screen,
    // whose moves to the Trash are logged to history while history works.
    static SpaceMapScreen* forWindow(const SectionContext& context);

    // A screen built only to be drawn (the capture): showing it changes nothing.
    void setRenderOnly(bool renderOnly) { renderOnly_ = renderOnly; }

    bool showsRings() const { return showsRings_; }
    void setShowsRings(bool showsRings);

    SunburstView* rings() const { return rings_; }
    SunburstView* overview() const { return overview_; }
    FolderList* list() const { return list_; }
    DetailsPanel* details() const { return details_; }
    // The breadcrumb bar, its i-th crumb (root first) and the "…" that stands for crumbs left out.
    QWidget* breadcrumb() const { return breadcrumb_; }
    QWidget* crumb(std::size_t i) const;
    QWidget* crumbEllipsis() const;

    // Texts of the header, worded from the model.
    static std::string count(std::int64_t n);
    static std::string place(const std::string& path, const std::string& home);
    std::string progressText() const;
    std::string rootLabel(Date now) const;
    std::string rootName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTreeArea();
    void refresh();
    void refreshBreadcrumb();
    void refreshWidths();
    void showKeyHint();
    // Whether the details panel stands beside the main area at this width.
    bool panelShown() const;

    SpaceMapModel& model_;
    bool showsRings_ = false;
    bool pinned_ = false;
    bool renderOnly_ = false;
    UserDefaults* defaults_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* rootLabel_ = nullptr;
    Spinner* spinner_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* scanAgain_ = nullptr;
    QStackedWidget* main_ = nullptr;
    QWidget* prompt_ = nullptr;
    QAbstractButton* scanButton_ = nullptr;
    QWidget* failurePage_ = nullptr;
    QLabel* failureText_ = nullptr;
    QWidget* progressPage_ = nullptr;
    QLabel* progressPageLabel_ = nullptr;
    QWidget* treeArea_ = nullptr;
    GlyphButton* up_ = nullptr;
    QWidget* breadcrumb_ = nullptr;
    QPushButton* listButton_ = nullptr;
    QPushButton* ringsButton_ = nullptr;
    QLabel* hint_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* overviewColumn_ = nullptr;
    SunburstView* rings_ = nullptr;
    SunburstView* overview_ = nullptr;
    FolderList* list_ = nullptr;
    DetailsPanel* details_ = nullptr;
    QWidget* tray_ = nullptr;
    QPointer<ConfirmMoveDialog> dialog_;
    // Why Delete did nothing on the inspected item, in the focused folder.
    struct RefusedDelete {
        std::string path;
        std::optional<std::string> focus;
        QString text;
    };
    std::optional<RefusedDelete> refusedDelete_;
};

}  // namespace lumetry
