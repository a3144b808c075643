#pragma once

// Makes previews on a thread of its own (preview/latest_request_thread.h), so
// that reading and converting a large image never holds up the window.

#include <cstdint>
#include <functional>
#include <utility>

#include "form/converter_values.h"
#include "preview/latest_request_thread.h"
#include "preview/preview_renderer.h"

namespace projconv {

struct PreviewRequest {
  ConverterValues values;          // filled into the preview's own job as Convert fills a batch's
  bool withOutput = true;          // false when the output's parameters cannot be read
  std::int32_t workerThreads = 0;  // threads for the transform; 0 for one per processor
  CorrectionParameters correction = {};  // the batch's flats and darks; none by default
};

class PreviewService {
 public:
  // Called on the service's thread with each picture and the serial of the
  // request it answers.
  using Delivery = std::function<void(std::uint64_t serial, PreviewPicture picture)>;

  // Destroyed, it waits for a picture in progress and drops any request not
  // yet started.
  PreviewService(Delivery deliver, int maxSide);

  // Asks for a picture; replaces a request that has not started yet.
  void Submit(std::uint64_t serial, PreviewRequest request) {
    thread_.Submit(serial, std::move(request));
  }

 private:
  void Make(std::uint64_t serial, PreviewRequest& request);

  Delivery deliver_;
  PreviewRenderer renderer_;                    // used on the service's thread only
  LatestRequestThread<PreviewRequest> thread_;  // last: it uses the others from its start
};

}  // namespace projconv
