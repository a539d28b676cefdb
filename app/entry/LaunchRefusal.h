#pragma once

// A launch that can't start says why on standard error. Started from the
// desktop's menu or at login nobody reads that, so a launch with a desktop
// to show it on says the same sentence in a small window with one button,
// and ends with the same status once it is closed.
//     return LaunchRefusal::refuse(sentence, std::cerr, 1, LaunchRefusal::showsWindow(arguments));

#include <QString>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class QMessageBox;

namespace lumetry::LaunchRefusal {

// Whether a refusal of the launch with `arguments` is shown in a window too:
// a launch from the desktop, with X11 or Wayland to show it on. A script's
// "--capture" or "--status" launch, and the offscreen and minimal platforms,
// have nobody to press the button. `platform` is the Qt platform's name (empty
// for the default), `display` whether DISPLAY or WAYLAND_DISPLAY names one.
bool showsWindow(const std::vector<std::string>& arguments, const QString& platform, bool display);
// The same for this process: its platform and environment.
bool showsWindow(const std::vector<std::string>& arguments);

// The window: the sentence as plain text and one "Quit" button.
std::unique_ptr<QMessageBox> window(const QString& sentence);

// Shows the window until it is closed, making the QApplication first when
// there is none yet. Where no display can be opened the process ends at
// once with `status`: the sentence has been said on standard error.
void show(const QString& sentence, int status);

// Writes the sentence as one line to `err` and, `withWindow`, shows it in the
// window as well. Returns `status`.
int refuse(const QString& sentence, std::ostream& err, int status, bool withWindow);

}  // namespace lumetry::LaunchRefusal
