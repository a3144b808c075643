#include "preview/axis_service.h"

#include <exception>
#include <string>

namespace projconv {

AxisService::AxisService(Delivery deliver, AxisMeasure measure)
    : deliver_(std::move(deliver)), measure_(std::move(measure)), thread_([this] { Run(); }) {}

AxisService::~AxisService() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
  }
  wake_.notify_one();
  thread_.join();
}

void AxisService::Submit(std::uint64_t serial, AxisRequest request) {
  {
    const std::lock_guard lock(mutex_);
    pending_.emplace(serial, std::move(request));
  }
  wake_.notify_one();
}

void AxisService::Run() {
  for (;;) {
    std::pair<std::uint64_t, AxisRequest> next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) return;
      next = std::move(*pending_);
      pending_.reset();
    }
    AxisAnswer answer;
    try {
      answer = SearchAxis(next.second, measure_);
    } catch (const std::exception& e) {
      // Nothing may escape the thread; the panel says what went wrong.
      answer = AxisAnswer{next.second.first, next.second.opposite, std::nullopt,
                          std::string("No axis: ") + e.what()};
    }
    deliver_(next.first, std::move(answer));
  }
}

}  // namespace projconv
