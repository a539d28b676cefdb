/*
 * Builds a render-only quick-clean screen on the sample model, then makes the model its child so
 * both go together.
 */
#include "app/space/CleanerCapture.h"

#include "app/space/CleanerFixture.h"
#include "app/space/CleanerScreen.h"

namespace lumetry::CleanerCapture {

QWidget* sample()
{
    auto model = CleanerFixture::model();
    auto* screen = new CleanerScreen(*model);
    screen->setRenderOnly(true);
    model.release()->setParent(screen);
    return screen;
}

}  // namespace lumetry::CleanerCapture
