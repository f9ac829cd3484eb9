// Inflating into a buffer the caller keeps: a reader of many compressed blocks one after
// another inflates each into the same warm memory instead of a fresh allocation per block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/Support_Stream.h"

namespace bk {

// Replaces out with the inflated zlib stream (header and Adler-32 trailer), reusing its
// capacity. Only memory beyond the size out already has is zeroed on the way.
// Throws StreamError for a damaged stream or output beyond max_output bytes; out then holds
// no meaningful content.
void InflateZlibInto(std::span<const uint8_t> input, std::vector<uint8_t>& out,
                     size_t max_output = kMaxInflatedSize);

}  // namespace bk
