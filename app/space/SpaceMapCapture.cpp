/*
 * Builds the widgets for the screenshots from sample models. The builders that show a screen hand
 * their model to screen(), which fixes the mode and ties the model's life to the widget; confirm
 * does the same for its sheet.
 */
#include "app/space/SpaceMapCapture.h"

#include "app/space/ConfirmMoveSheet.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SpaceMapScreen.h"
#include "app/space/SunburstView.h"

namespace lumetry::SpaceMapCapture {

namespace {

const std::string slack = "/Users/me/Library/Containers/com.tinyspeck.slackmacgap";

// The view takes the model by reference, then becomes its parent, so deleting the view deletes the
// model too.
SpaceMapScreen* screen(std::unique_ptr<SpaceMapModel> model, bool showsRings)
{
    auto* view = new SpaceMapScreen(*model, showsRings);
    view->setRenderOnly(true);
    model.release()->setParent(view);
    return view;
}

}  // namespace

QWidget* map(Date now) { return screen(SpaceMapFixture::model({}, now), false); }

QWidget* tray(Date now)
{
    return screen(SpaceMapFixture::model({"/Users/me/Downloads/installer.dmg", "/Users/me/Downloads/archive.zip",
                                          "/Users/me/Library/Caches/com.google.Chrome"},
                                         now),
                  false);
}

QWidget* hover(Date now)
{
    auto model = SpaceMapFixture::model({}, now);
    std::optional<SunburstArc> arc;
    for (const SunburstArc& a : model->arcs()) {
        // The suffix has 37 characters, so the size test asks for at least one more in front of
        // it.
        if (a.path.size() >= 38 && a.path.ends_with("/Containers/com.tinyspeck.slackmacgap")) {
            arc = a;
            break;
        }
    }
    // Taken before the move below empties the pointer; the model itself lives on as the view's
    // child.
    SpaceMapModel& m = *model;
    SpaceMapScreen* view = screen(std::move(model), true);
    // The card is only drawn by the full rings: the point is taken from them once laid out.
    if (arc) {
        m.setHovered(arc);
        view->rings()->restOnWhenLaidOut(*arc);
    }
    return view;
}

QWidget* appData(Date now)
{
    auto model = SpaceMapFixture::model({}, now);
    if (model->root() && model->root()->node(slack)) model->open(slack);
    return screen(std::move(model), false);
}

QWidget* rings(Date now) { return screen(SpaceMapFixture::model({}, now), true); }

QWidget* project(Date now) { return screen(SpaceMapFixture::projectModel(now), false); }

QWidget* confirm(Date now)
{
    auto model = SpaceMapFixture::model({slack, "/Users/me/Downloads/installer.dmg"}, now);
    // The sheet works on the model's removal list, so it must own the whole model.
    auto* sheet = new ConfirmMoveSheet(model->removal());
    model.release()->setParent(sheet);
    return sheet;
}

}  // namespace lumetry::SpaceMapCapture
