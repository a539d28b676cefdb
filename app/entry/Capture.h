#pragma once

// "--capture DIR" renders every screen whose row exists (CaptureRows), light
// then dark, to DIR/<prefix><light|dark>.png 8 seconds after launch, then
// writes DIR/done.txt. The application keeps running. An image that could not
// be written is named on standard error; done.txt is still written last.

#include <QSize>
#include <QString>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/entry/CaptureRows.h"
#include "app/kit/Theme.h"

class QWidget;

namespace lumetry::Capture {

// Renders `view` (deleted after) at `size` into a PNG; false when the file
// could not be written.
bool write(QWidget* view, QSize size, const QString& path);
// The same at `width` and the height the view asks for (at least 1).
bool writeFitting(QWidget* view, int width, const QString& path);

// One pass over the rows; failures are named on `err`.
void renderPass(const std::vector<CaptureRow>& rows, const CaptureContext& context, Theme::Scheme scheme,
                const QString& folder, std::ostream& err);

// What the arguments ask of a capture.
struct Request {
    QString folder;                        // the argument after "--capture", made absolute
    std::optional<QString> updatePreview;  // the version after "--update-preview"
    bool historyFlag = false;              // "--history-db" is among the arguments
};
// None without "--capture" and an argument after it.
std::optional<Request> request(const std::vector<std::string>& arguments);

// The capture of a running application; nothing without "--capture" and a folder.
void scheduleIfRequested(const std::vector<std::string>& arguments, CaptureContext context, int delayMs = 8000);

}  // namespace lumetry::Capture
