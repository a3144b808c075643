#pragma once

// A thread of its own that works on requests one at a time, where only the
// latest request counts: one that has not started when a newer one arrives
// is dropped. The preview's pictures and the axis search both run on one,
// so that reading large images never holds up the window, and a user who
// changes a field twice waits for one answer, not two.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace projconv {

template <class Request>
class LatestRequestThread {
 public:
  // Called on the thread with each request taken and its serial.
  using Work = std::function<void(std::uint64_t serial, Request& request)>;

  explicit LatestRequestThread(Work work) : work_(std::move(work)), thread_([this] { Run(); }) {}
  // Waits for the request in progress; drops any not yet started.
  ~LatestRequestThread() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      pending_.reset();
    }
    wake_.notify_one();
    thread_.join();
  }
  LatestRequestThread(const LatestRequestThread&) = delete;
  LatestRequestThread& operator=(const LatestRequestThread&) = delete;

  // Replaces a request that has not started yet.
  void Submit(std::uint64_t serial, Request request) {
    {
      const std::lock_guard lock(mutex_);
      pending_.emplace(serial, std::move(request));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::pair<std::uint64_t, Request> next;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
        if (stopping_) return;
        next = std::move(*pending_);
        pending_.reset();
      }
      work_(next.first, next.second);
    }
  }

  Work work_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::pair<std::uint64_t, Request>> pending_;
  bool stopping_ = false;
  std::thread thread_;  // last, so that everything it uses exists before it starts
};

}  // namespace projconv
