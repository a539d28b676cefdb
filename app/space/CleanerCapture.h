#pragma once

class QWidget;

namespace lumetry {

// The quick-clean image of the screenshot capture: a new screen that owns
// the sample model, over the window's background. Showing it starts nothing.
namespace CleanerCapture {

QWidget* sample();

}  // namespace CleanerCapture
}  // namespace lumetry
