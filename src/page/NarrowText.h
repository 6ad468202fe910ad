#pragma once

namespace leafcraft {

// Whether the user's narrow code page, in which every Text is held, is UTF-8:
// it is on every platform but Windows, where it is the ANSI code page.
#ifdef _WIN32
inline constexpr bool kNarrowTextIsUtf8 = false;
#else
inline constexpr bool kNarrowTextIsUtf8 = true;
#endif

} // namespace leafcraft
