#pragma once

// The keywords of the functions that take one image (convert_image,
// convert_array, find_axis) and the refusals of what they hold, after the
// keyword at fault.

#include <cstdint>
#include <string>

#include "engine/conversion_parameters.h"
#include "engine/refusal.h"
#include "python/call_arguments.h"

namespace projconv {

// A keyword holding a tuple of the parameters one option of projconv-batch
// sets, named as that option is: in_size for --in-size. An `optional` one
// not given, or None, leaves the parameters as they are.
void TakeTuple(CallArguments& call, ConversionParameters& p, const std::string& option,
               bool optional = false);

// sample_type, byte_order, signed and header_len: how an input's bytes are
// read, beyond its size.
void TakeInputLayout(CallArguments& call, ConversionParameters& p);

// "Input size 0 x 8 has no samples: ...", in the engine's words.
std::string NoSamples(const char* which, std::int32_t x, std::int32_t y);

// The engine looks at the crop window first, and so calls an input without
// samples a misplaced window. The sizes are looked at here first, in its
// order and its words, after the keyword that holds the wrong one.
void CheckSizes(const ConversionParameters& p);

// The converter's refusal as a ValueError, after the keyword that holds what
// it refused when one does (`dataKeyword` for the input's bytes; null when
// no one keyword holds them).
[[noreturn]] void Refuse(const Refusal& refusal, const char* dataKeyword);

}  // namespace projconv
