/*
 * Makes a batch's sink by handing the chosen type's table row every batch detail, bundled as one
 * SinkOrder.
 */
#include "containers/output_sink.h"

#include "containers/output_formats.h"

namespace projconv {

std::unique_ptr<ImageSink> MakeOutputSink(const OutputChoice& choice,
                                          const ConversionParameters& parameters,
                                          std::uint64_t expectedBytes, const std::string& version,
                                          std::int64_t firstOutputNumber,
                                          const CorrectionParameters& correction,
                                          const RotationAngles& angles) {
  // A type past the table gets the raw row, as FormatOf falls back to it.
  return FormatOf(choice.type)
      .makeSink(
          {choice, parameters, expectedBytes, version, firstOutputNumber, correction, angles});
}

}  // namespace projconv
