/*
 * Reads the keywords that describe one image's sizes, geometry and byte layout into
 * ConversionParameters, and turns size problems and the converter's refusals into ValueErrors that
 * begin with the keyword at fault. TakeTuple looks an option up in kParameterOptions and fills
 * each of its rows' int32 members from one tuple. TakeInputLayout changes a layout field only when
 * its keyword is given. CheckSizes is meant to run before the engine's checks, and Refuse maps a
 * refusal's kind to a keyword.
 */
#include "python/image_keywords.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "engine/parameter_table.h"
#include "python/argument_values.h"

namespace projconv {

namespace {

// The engine's words for sizes it cannot take (engine/parameter_checks.cpp).
constexpr const char* kNegativeSize = "Image sizes and the file header length must not be negative";

}  // namespace

// Each entry of kParameterOptions whose name equals option is handled. Its keyword is the option
// with '-' turned into '_' (out-size gives out_size), and the tuple's fields are named by the
// rows' parts, in row order.
void TakeTuple(CallArguments& call, ConversionParameters& p, const std::string& option,
               bool optional) {
  for (std::size_t i = 0; i < kParameterOptions.size(); ++i) {
    if (option != kParameterOptions[i].name) continue;
    std::string keyword = option;
    std::replace(keyword.begin(), keyword.end(), '-', '_');
    std::vector<const char*> fields;
    const std::vector<const ParameterDescriptor*> rows = ParametersOfOption(int(i));
    for (const ParameterDescriptor* row : rows) fields.push_back(row->part);
    std::vector<std::int32_t> values(rows.size());
    const Argument argument = call.Take(keyword.c_str());
    // An optional keyword that is absent or None returns before FillInt32Tuple, so p keeps its
    // earlier values. A required one goes on to FillInt32Tuple even when it is absent.
    if (optional && (!argument || argument.value.is_none())) return;
    FillInt32Tuple(argument, fields, values);
    // p is written only after FillInt32Tuple returns, so a tuple it throws on leaves p unchanged.
    // Each row's member must hold an int32 member pointer, or std::get throws.
    for (std::size_t k = 0; k < rows.size(); ++k) {
      p.*std::get<std::int32_t ConversionParameters::*>(rows[k]->member) = values[k];
    }
  }
}

// Keywords that are not given leave the matching ConversionParameters fields at their defaults.
void TakeInputLayout(CallArguments& call, ConversionParameters& p) {
  if (const Argument type = call.Take("sample_type")) {
    p.sampleType = ChoiceOf<SampleType>(type, "int16", "float32", false);
  }
  if (const Argument order = call.Take("byte_order")) {
    p.byteOrder = ChoiceOf<ByteOrder>(order, "little", "big", false);
  }
  if (const Argument isSigned = call.Take("signed")) {
    p.signedness = BoolOf(isSigned) ? Signedness::Signed : Signedness::Unsigned;
  }
  if (const Argument header = call.Take("header_len")) p.headerLen = Int32Of(header);
}

// NoSamples("Input", 0, 8) gives "Input size 0 x 8 has no samples: width and height must be at
// least 1".
std::string NoSamples(const char* which, std::int32_t x, std::int32_t y) {
  return std::string(which) + " size " + std::to_string(x) + " x " + std::to_string(y) +
         " has no samples: width and height must be at least 1";
}

void CheckSizes(const ConversionParameters& p) {
  const auto refuse = [](const char* keyword, const std::string& words) {
    throw py::value_error(std::string(keyword) + ": " + words);
  };
  // Negatives are checked for all three keywords before zeros. For example, in_size (-8, 0) is
  // reported as negative, and out_size (0, 4) with header_len -1 is reported against header_len.
  if (p.inSizeX < 0 || p.inSizeY < 0) refuse("in_size", kNegativeSize);
  if (p.outSizeX < 0 || p.outSizeY < 0) refuse("out_size", kNegativeSize);
  if (p.headerLen < 0) refuse("header_len", kNegativeSize);
  if (p.inSizeX == 0 || p.inSizeY == 0) refuse("in_size", NoSamples("Input", p.inSizeX, p.inSizeY));
  if (p.outSizeX == 0 || p.outSizeY == 0) {
    refuse("out_size", NoSamples("Output", p.outSizeX, p.outSizeY));
  }
}

// Crop, angle and scale refusals begin with their own keyword, and NoInput and ShortInput begin
// with dataKeyword. Any other kind, or a null dataKeyword, raises the bare message: an Angle
// refusal with message M raises "angle: M".
[[noreturn]] void Refuse(const Refusal& refusal, const char* dataKeyword) {
  const char* keyword = nullptr;
  switch (refusal.kind) {
    case RefusalKind::CropWindow:
      keyword = "crop";
      break;
    case RefusalKind::Angle:
      keyword = "angle";
      break;
    case RefusalKind::Scale:
      keyword = "scale";
      break;
    case RefusalKind::NoInput:
    case RefusalKind::ShortInput:
      keyword = dataKeyword;
      break;
    default:
      break;
  }
  if (keyword == nullptr) throw py::value_error(refusal.message);
  throw py::value_error(std::string(keyword) + ": " + refusal.message);
}

}  // namespace projconv
