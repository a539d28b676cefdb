#pragma once

#include "core/base/Date.h"

class QWidget;

namespace lumetry {

// The disk-space images of the screenshot capture, each a new widget that
// owns its sample model. The list-or-rings choice is given to each screen
// and the user's "storage.showsRings" is never read or written; the hover
// image is drawn in rings mode with the pointer on the arc as laid out.
namespace SpaceMapCapture {

QWidget* map(Date now);      // the sample home in the list
QWidget* tray(Date now);     // three items on the delete list
QWidget* hover(Date now);    // the rings with a segment's card
QWidget* appData(Date now);  // the list inside an app's data folder
QWidget* rings(Date now);    // the sample home in rings
QWidget* project(Date now);  // one app project with what can be rebuilt
QWidget* confirm(Date now);  // the confirmation of two listed items

}  // namespace SpaceMapCapture
}  // namespace lumetry
