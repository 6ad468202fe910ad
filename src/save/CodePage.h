#pragma once

#include <optional>
#include <string>
#include <string_view>

class QString;

namespace leafcraft {

// Names a narrow code page by the name the platform's converters know it by
// ("windows-1251", "Shift_JIS", ...). The empty name stands for the code page
// the program holds its text in: UTF-8 on every platform.
using CodePage = std::string_view;
inline constexpr CodePage kUserCodePage{};

// Decodes narrow text of `codePage`. Empty when the code page is unknown or the
// text is not valid in it.
std::optional<QString> DecodeText(std::string_view text, CodePage codePage);

// The UTF-8 form of narrow text of `codePage`, without a byte-order mark. Text
// whose code page is UTF-8 is only checked and comes back as it is, without a
// copy; other text is converted into `converted`, which the result then views.
// Empty when the code page is unknown or the text is not valid in it.
std::optional<std::string_view> AsUtf8(std::string_view text, CodePage codePage,
                                       std::string& converted);

// Whether narrow text of `codePage` is UTF-8 already, so that AsUtf8 has only to check it.
bool IsUtf8(CodePage codePage);

// Whether `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

} // namespace leafcraft
