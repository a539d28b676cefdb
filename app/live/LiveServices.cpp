#include "app/live/LiveServices.h"

#include <QString>

#include "app/live/Notifier.h"
#include "app/live/UserDefaults.h"
#include "probe/HeapTrim.h"
#include "probe/SystemReader.h"
#include "store/HistoryRecorder.h"

namespace lumetry::LiveServices {

LiveModel::Services make(std::shared_ptr<SystemReader> reader, std::shared_ptr<HistoryRecorder> recorder)
{
    LiveModel::Services services;
    // The reading runs on the sampler thread, one at a time, and so does the trim.
    services.read = [reader, heap = std::make_shared<HeapTrim>()] {
        SystemSample sample = reader->read();
        heap->afterReading(sample.processes.size());
        return sample;
    };
    services.bundleIdentifier = [reader](const std::string& path) { return reader->bundleIdentifier(path); };
    services.notify = [](const std::string& title, const std::string& body) {
        Notifier::shared().post(QString::fromStdString(title), QString::fromStdString(body));
    };
    // Held weakly: the application's model is never destroyed, and the
    // recorder's quit, which writes what a held file kept back, comes only
    // once the application lets go of it.
    const std::weak_ptr<HistoryRecorder> history = recorder;
    services.historyFailed = [history] {
        const std::shared_ptr<HistoryRecorder> alive = history.lock();
        return !alive || alive->failure().has_value();
    };
    services.record = [history](const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                                const std::vector<AlertNotice>& alerted) {
        if (const std::shared_ptr<HistoryRecorder> alive = history.lock())
            alive->record(snapshot, displayed, leads, alerted);
    };
    services.defaults = &UserDefaults::standard();
    return services;
}

}  // namespace lumetry::LiveServices
