#pragma once

#include <optional>
#include <string_view>

namespace leafcraft {

// Reads `text` as a decimal integer, as the program reads every number it is given: an optional
// sign ("+" or "-"), then one or more ASCII digits, and nothing else. Empty for any other text,
// the empty text included. A number beyond the range of long long is held to its nearer end.
std::optional<long long> ReadInteger(std::string_view text);

} // namespace leafcraft
