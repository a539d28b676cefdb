#pragma once

#include <QScrollArea>

#include <cstdint>
#include <string>

#include "core/storage/RebuildPlan.h"
#include "core/storage/SizeNode.h"

class QVBoxLayout;

namespace lumetry {

class ContextMenu;
class SpaceMapModel;

// The side panel that explains the inspected item: what it is, how big, its
// share of its folder, where it lies, what it is for and when it was last
// used; the removal actions or why there are none; what a build makes again
// inside it; what lies inside; and the biggest files anywhere inside.
class DetailsPanel : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int panelWidth = 310;

    explicit DetailsPanel(SpaceMapModel& model, QWidget* parent = nullptr);
    void setShowsRings(bool showsRings);

    // "1 item", "3 items".
    static std::string itemCount(std::int64_t n);
    // The sentence under "Can be rebuilt".
    static std::string rebuildIntro(const SizeNode& node, const RebuildPlan& plan);
    // "Lumetry won't delete this. <reason>." and, when a kept child may go, the invitation to delete inside.
    std::string cantDelete(const SizeNode& node, const std::string& reason);

    // Builds the content again now (it otherwise follows the models on the next turn).
    void refresh();

private:
    void scheduleRefresh();
    void applySurface();
    QWidget* header(const SizeNode& node);
    QWidget* actions(const SizeNode& node);
    QWidget* rebuildSection(const SizeNode& node, const RebuildPlan& plan);
    QWidget* rebuildRow(const RebuildItem& item, const std::string& base);
    QWidget* inside(const SizeNode& node);
    QWidget* files(const SizeNode& node);
    QWidget* fileRow(const SizeNode& file, const SizeNode& folder);
    void fillItemMenu(ContextMenu& menu, const SizeNode& node);

    SpaceMapModel& model_;
    bool showsRings_ = false;
    bool pending_ = false;
};

}  // namespace lumetry
