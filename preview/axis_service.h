#pragma once

// Finds the axis on a thread of its own, as the preview's pictures are made,
// so that reading two inputs and their flats never holds up the window. One
// search at a time: a request that has not started when another arrives is
// dropped.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "preview/axis_search.h"

namespace projconv {

class AxisService {
 public:
  // Called on the service's thread with each answer and the serial of the
  // request it answers.
  using Delivery = std::function<void(std::uint64_t serial, AxisAnswer answer)>;

  AxisService(Delivery deliver, AxisMeasure measure);
  // Waits for a search in progress; drops any request not yet started.
  ~AxisService();
  AxisService(const AxisService&) = delete;
  AxisService& operator=(const AxisService&) = delete;

  void Submit(std::uint64_t serial, AxisRequest request);

 private:
  void Run();

  Delivery deliver_;
  AxisMeasure measure_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::pair<std::uint64_t, AxisRequest>> pending_;
  bool stopping_ = false;
  std::thread thread_;  // last, so that everything it uses exists before it starts
};

}  // namespace projconv
