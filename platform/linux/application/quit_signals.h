#pragma once

#include "platform/quit_requests.h"

namespace pavo {

/// SIGTERM and SIGINT. The same signal a second time kills the process, should tidying up hang.
/// There can be one of these at a time, with one subscriber.
class QuitSignals final : public QuitRequests {
public:
    QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    ~QuitSignals() override;

    Handle onQuitRequest(std::function<void()> callback) override;
};

}  // namespace pavo
