#pragma once

#include <optional>
#include <string>
#include <string_view>

class QString;

namespace leafcraft {

// Names a narrow code page by the name the platform's converters know it by
// ("windows-1251", "Shift_JIS", ...). The empty name stands for the user's own
// narrow code page: UTF-8 on Linux, the ANSI code page on Windows.
using CodePage = std::string_view;
inline constexpr CodePage kUserCodePage{};

// Decodes narrow text of `codePage`. Empty when the code page is unknown or the
// text is not valid in it.
std::optional<QString> DecodeText(std::string_view text, CodePage codePage);

// Converts narrow text of `codePage` to UTF-8, without a byte-order mark.
// Empty when the code page is unknown or the text is not valid in it.
std::optional<std::string> ToUtf8(std::string_view text, CodePage codePage);

} // namespace leafcraft
