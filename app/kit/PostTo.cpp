#include "app/kit/PostTo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace lumetry {

namespace {

// The steps on their way to the owner's thread, shared by the poster and the receiver.
struct Waiting {
    std::mutex mutex;
    std::deque<std::function<void()>> steps;
    QObject* receiver = nullptr;  // cleared as the receiver goes
};

// The owner's child: each event it gets runs the oldest step waiting.
class StepReceiver final : public QObject {
public:
    StepReceiver(QObject* owner, std::shared_ptr<Waiting> waiting) : QObject(owner), waiting_(std::move(waiting))
    {
        std::lock_guard lock(waiting_->mutex);
        waiting_->receiver = this;
    }

    ~StepReceiver() override
    {
        std::deque<std::function<void()>> dropped;  // let go after the lock, on this thread
        std::lock_guard lock(waiting_->mutex);
        waiting_->receiver = nullptr;
        dropped.swap(waiting_->steps);
    }

protected:
    void customEvent(QEvent*) override
    {
        std::function<void()> step;
        {
            std::lock_guard lock(waiting_->mutex);
            if (waiting_->steps.empty()) return;
            step = std::move(waiting_->steps.front());
            waiting_->steps.pop_front();
        }
        step();
    }

private:
    const std::shared_ptr<Waiting> waiting_;
};

}  // namespace

SerialWorker::Post postTo(QObject* owner)
{
    auto waiting = std::make_shared<Waiting>();
    new StepReceiver(owner, waiting);
    return [waiting](std::function<void()> step) {
        std::lock_guard lock(waiting->mutex);
        if (!waiting->receiver) return;
        waiting->steps.push_back(std::move(step));
        // Under the lock: the receiver can't go between the check and the post.
        QCoreApplication::postEvent(waiting->receiver, new QEvent(QEvent::User));
    };
}

}  // namespace lumetry
