#include "app/kit/WindowWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include "app/kit/OwlDrawing.h"
#include "probe/SerialWorker.h"

namespace lumetry {

WindowWarmUp::WindowWarmUp()
    : worker_(std::make_unique<SerialWorker>("lumetry-warmup", nullptr, SerialWorker::AtExit::finish))
{
    worker_->run([](const SerialWorker::Job&) {
        // The font database answers from any thread behind its own lock: text
        // measured meanwhile waits for it rather than reading the fonts again.
        QFontDatabase::families();
        // Both are made once, the first caller making them and any other waiting.
        OwlDrawing::path(1);
        OwlDrawing::silhouette(1);
    });
}

WindowWarmUp::~WindowWarmUp() = default;

}  // namespace lumetry
