/*
 * Renders capture rows to PNG files, off screen, inside the running application. The arguments
 * become a request; rows then prepare their models at once, and one delayed timer renders a light
 * and then a dark pass from a copy of the context. Within a pass each view is made, laid out,
 * grabbed and deleted before the next is made. A shared owner object is the parent for prepared
 * models and goes after both passes.
 */
#include "app/entry/Capture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLayout>
#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/entry/LaunchChecks.h"
#include "app/live/LiveModel.h"
#include "app/live/Updater.h"

namespace lumetry::Capture {
namespace {

// Shown off screen so that layouts run; shown or hidden it changes nothing.
void prepareOffscreen(QWidget* view, QSize size)
{
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->show();
    // Layout requests queued by the resize and show are delivered now, since the grab may follow
    // with no return to the event loop.
    QCoreApplication::sendPostedEvents();
    if (view->layout()) view->layout()->activate();
}

bool save(QWidget* view, const QString& path)
{
    const QImage image = view->grab().toImage();
    // The view ends here whether or not the image can be saved, so callers must not touch it
    // afterwards.
    delete view;
    return !image.isNull() && image.save(path, "PNG");
}

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    // processEvents returns as soon as nothing is pending, so the loop keeps going until the full
    // time is used.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
}

const char* schemeName(Theme::Scheme scheme) { return scheme == Theme::Scheme::dark ? "dark" : "light"; }

}  // namespace

bool write(QWidget* view, QSize size, const QString& path)
{
    prepareOffscreen(view, size);
    return save(view, path);
}

bool writeFitting(QWidget* view, int width, const QString& path)
{
    prepareOffscreen(view, {width, 1});
    // The height is asked for again after each resize and 100 ms of events, because content that
    // settles late can change it. A row of width 288 starts at 288 x 1 and keeps its width
    // throughout.
    for (int pass = 0; pass < 3; ++pass) {
        int height = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
        height = std::max(1, height);
        view->resize(width, height);
        if (view->layout()) view->layout()->activate();
        pump(100);
    }
    return save(view, path);
}

void renderPass(const std::vector<CaptureRow>& rows, const CaptureContext& context, Theme::Scheme scheme,
                const QString& folder, std::ostream& err)
{
    for (const CaptureRow& row : rows) {
        if (row.onlyWithHistory && !context.historyFlag) continue;
        // Built under the pass's scheme, so every colour resolves to it.
        Theme::ScopedScheme in(scheme);
        QWidget* view = row.make ? row.make(context) : nullptr;
        if (!view) continue;
        const QString path = folder + "/" + QString::fromStdString(row.prefix) + schemeName(scheme) + ".png";
        // The scheme set above stays in force until the end of this iteration, so it also covers
        // the painting done by the grab.
        const bool ok = row.fitted ? writeFitting(view, row.size.width(), path) : write(view, row.size, path);
        if (!ok) err << "capture: couldn't write " << path.toStdString() << std::endl;
    }
}

std::optional<Request> request(const std::vector<std::string>& arguments)
{
    const auto has = [&](const char* name) { return std::find(arguments.begin(), arguments.end(), name); };
    const auto at = has("--capture");
    // A flag that is the last argument has no folder after it and counts as no request.
    if (at == arguments.end() || at + 1 == arguments.end()) return std::nullopt;
    Request r{.folder = QDir::current().absoluteFilePath(QString::fromStdString(*(at + 1)))};
    if (const auto preview = has("--update-preview"); preview != arguments.end() && preview + 1 != arguments.end())
        r.updatePreview = QString::fromStdString(*(preview + 1));
    r.historyFlag = has("--history-db") != arguments.end();
    return r;
}

void scheduleIfRequested(const std::vector<std::string>& arguments, CaptureContext context, int delayMs)
{
    const std::optional<Request> asked = request(arguments);
    if (!asked) return;
    const QString folder = asked->folder;
    QDir().mkpath(folder);

    // From now on the live model reads every 2 seconds, as with the panel open.
    if (context.live) context.live->setPanelVisible(true);

    if (asked->updatePreview)
        Updater::shared().setState(
            UpdateState::available(*asked->updatePreview, QString("A preview of the update banner.")));
    context.historyFlag = asked->historyFlag;
    auto* owner = new QObject(QCoreApplication::instance());
    context.owner = owner;
    for (const CaptureRow& row : captureRows()) {
        // The same condition as in renderPass, so a skipped row prepares nothing.
        if (row.prepare && (!row.onlyWithHistory || context.historyFlag)) row.prepare(context);
    }

    // The context is copied here, after the prepare steps, so the copy holds the models they
    // stored.
    QTimer::singleShot(delayMs, owner, [context, folder, owner] {
        for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
            renderPass(captureRows(), context, scheme, folder, std::cerr);
        }
        LaunchChecks::write(folder + "/done.txt", "done\n");
        owner->deleteLater();
    });
}

}  // namespace lumetry::Capture
