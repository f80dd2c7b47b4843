/*
 * Keeps the process-wide sink for queue drop lines; SetQueueDropLog swaps it and ReportQueueDrop
 * falls back to standard error while it is empty.
 */
#include "platform/dispatch/BoundedQueue.h"

#include <cstdio>
#include <memory>
#include <string>

namespace platform {
namespace {

struct DropLogState {
    std::mutex mutex;
    std::shared_ptr<const QueueDropLog> log;
};

DropLogState& State() {
    static DropLogState* state = new DropLogState();  // never destroyed: threads may push during exit
    return *state;
}

}  // namespace

void SetQueueDropLog(QueueDropLog log) {
    auto shared = log ? std::make_shared<const QueueDropLog>(std::move(log)) : nullptr;
    std::lock_guard lock(State().mutex);
    State().log = std::move(shared);
}

void ReportQueueDrop(std::string_view name, std::size_t capacity) {
    const std::string line = "queue \"" + std::string(name) + "\" is full (" + std::to_string(capacity) +
                             " items): dropping what arrives; later drops are only counted";
    std::shared_ptr<const QueueDropLog> log;
    {
        std::lock_guard lock(State().mutex);
        // Copying the shared pointer keeps this sink alive through the call below even if another
        // thread replaces it, and calling it unlocked lets a sink install a new one without
        // deadlock.
        log = State().log;
    }
    if (log) {
        (*log)(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace platform
