/*
 * Runs SearchAxis on the service's LatestRequestThread and hands each answer to the delivery
 * callback on that thread, with the serial of its request.
 */
#include "preview/axis_service.h"

#include <exception>
#include <string>

namespace projconv {

AxisService::AxisService(Delivery deliver, AxisMeasure measure)
    : deliver_(std::move(deliver)),
      measure_(std::move(measure)),
      thread_([this](std::uint64_t serial, AxisRequest& request) { Search(serial, request); }) {}

void AxisService::Search(std::uint64_t serial, const AxisRequest& request) {
  AxisAnswer answer;
  try {
    answer = SearchAxis(request, measure_);
  } catch (const std::exception& e) {
    // Nothing may escape the thread; the panel says what went wrong.
    answer = AxisAnswer{request.first, request.opposite, std::nullopt,
                        std::string("No axis: ") + e.what()};
  }
  // A thrown std::exception still yields an answer naming the same pair, so the serial is answered
  // either way.
  deliver_(serial, std::move(answer));
}

}  // namespace projconv
