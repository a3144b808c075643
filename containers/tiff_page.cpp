/*
 * Writes one 16-bit signed, uncompressed TIFF page from an image's samples through libtiff, and
 * keeps libtiff's last error per thread instead of letting it print. OpenTiff installs the
 * handlers once and clears the error before opening; WriteTiffPage tags the page, writes it strip
 * by strip and closes the directory; TakeTiffError hands over and empties the message a failure
 * left behind.
 */
#include "containers/tiff_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace projconv {

namespace {

// Per thread, so each thread reads back only the errors its own libtiff calls raised.
thread_local std::string lastError;

void KeepError(const char* module, const char* format, va_list arguments) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  // A message longer than the buffer is cut at 511 characters.
  lastError = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
}

void IgnoreWarning(const char*, const char*, va_list) {}

void CatchTiffMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(KeepError);
    TIFFSetWarningHandler(IgnoreWarning);
  });
}

// Strips of about 4 MiB: few enough that each is one large write.
std::uint32_t RowsPerStrip(std::int32_t width) {
  const std::uint32_t rowBytes = 2 * std::uint32_t(width);
  // E.g. width 2048: rows of 4096 bytes give 1024 rows per strip; a row of 4 MiB or more is a
  // strip alone.
  return rowBytes >= (4u << 20) ? 1 : (4u << 20) / rowBytes;
}

}  // namespace

std::string TakeTiffError() {
  std::string error;
  // Swapping leaves the kept error empty, so a later call reports only a newer failure.
  error.swap(lastError);
  return error;
}

TIFF* OpenTiff(const std::string& path, const char* mode) {
  CatchTiffMessages();
  lastError.clear();
  return TIFFOpen(path.c_str(), mode);
}

bool WriteTiffPage(TIFF* tiff, std::int32_t width, std::int32_t height,
                   std::span<const std::int16_t> samples, const std::string& description) {
  if (width <= 0 || height <= 0) {
    lastError = "an image without samples cannot be a TIFF page";
    return false;
  }
  const bool tagged = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width)) &&
                      TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height)) &&
                      TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16) &&
                      TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                      TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT) &&
                      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
                      TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                      TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
                      TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, RowsPerStrip(width));
  if (!tagged) return false;
  if (!description.empty() && !TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.c_str())) {
    return false;
  }
  // Whole strips straight from the image. libtiff takes a non-const pointer,
  // but changes the data only to swap bytes or compress, and the file is in
  // the machine's byte order and uncompressed.
  const std::uint32_t rows = RowsPerStrip(width);
  const std::size_t rowSamples = static_cast<std::size_t>(width);
  // The last strip may be shorter: height 2500 with 1024-row strips writes 1024, 1024 and 452
  // rows.
  for (std::uint32_t first = 0, strip = 0; first < std::uint32_t(height); first += rows, ++strip) {
    const std::size_t count =
        std::min<std::uint32_t>(rows, std::uint32_t(height) - first) * rowSamples;
    auto* const data = const_cast<std::int16_t*>(samples.data() + first * rowSamples);
    if (TIFFWriteEncodedStrip(tiff, strip, data, tmsize_t(2 * count)) < 0) return false;
  }
  return TIFFWriteDirectory(tiff) == 1;
}

}  // namespace projconv
