#pragma once

namespace leafcraft {

// Whether every Text is UTF-8. It is on every platform, Windows included: the
// window hands over its text as typed, so that no character is lost to the
// ANSI code page there.
inline constexpr bool kNarrowTextIsUtf8 = true;

} // namespace leafcraft
