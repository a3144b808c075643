/*
 * Renders preview pictures on a LatestRequestThread. Each request's values, correction and thread
 * count go into the renderer's own job before rendering, and the picture goes to the delivery
 * callback with the request's serial.
 */
#include "preview/preview_service.h"

#include <exception>
#include <string>
#include <utility>

namespace projconv {

PreviewService::PreviewService(Delivery deliver, int maxSide)
    : deliver_(std::move(deliver)),
      renderer_(maxSide),
      thread_([this](std::uint64_t serial, PreviewRequest& request) { Make(serial, request); }) {}

void PreviewService::Make(std::uint64_t serial, PreviewRequest& request) {
  // The job lives on in the renderer between requests, so each field a request carries is set
  // again every time.
  ProjectionJob& job = renderer_.job();
  job.SetParameters(request.values);
  job.correction = request.correction;
  job.batch.workerThreads = request.workerThreads;
  PreviewPicture picture;
  try {
    picture = renderer_.Render(request.withOutput);
  } catch (const std::exception& e) {
    // Nothing may escape the thread; the panes say what went wrong.
    picture = PreviewPicture();
    // A thrown std::exception gives both panes the Memory fault and the same reason.
    picture.inputFault = picture.outputFault = PreviewFault::Memory;
    picture.inputReason = picture.outputReason = std::string("No preview: ") + e.what();
  }
  deliver_(serial, std::move(picture));
}

}  // namespace projconv
