#pragma once

// Finds the axis on a thread of its own, as the preview's pictures are made
// (preview/latest_request_thread.h), so that reading two inputs and their
// flats never holds up the window.

#include <cstdint>
#include <functional>
#include <utility>

#include "preview/axis_search.h"
#include "preview/latest_request_thread.h"

namespace projconv {

class AxisService {
 public:
  // Called on the service's thread with each answer and the serial of the
  // request it answers.
  using Delivery = std::function<void(std::uint64_t serial, AxisAnswer answer)>;

  // Destroyed, it waits for a search in progress and drops any request not
  // yet started.
  AxisService(Delivery deliver, AxisMeasure measure);

  void Submit(std::uint64_t serial, AxisRequest request) {
    thread_.Submit(serial, std::move(request));
  }

 private:
  void Search(std::uint64_t serial, const AxisRequest& request);

  Delivery deliver_;
  AxisMeasure measure_;
  LatestRequestThread<AxisRequest> thread_;  // last: it uses the others from its start
};

}  // namespace projconv
