#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace leafcraft::fuzz {

// Stops the run with the broken property and what showed it; libFuzzer then
// keeps the input that did it.
[[noreturn]] inline void Fail(const char* property, const std::string& detail) {
    std::fprintf(stderr, "\n*** property broken: %s\n%s\n", property, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool holds, const char* property, const std::string& detail = {}) {
    if (!holds)
        Fail(property, detail);
}

// As above, with the detail worked out only once the property is broken, for
// checks made many times an input.
template <typename Detail>
requires std::is_invocable_r_v<std::string, Detail>
inline void Check(bool holds, const char* property, Detail&& detail) {
    if (!holds)
        Fail(property, std::forward<Detail>(detail)());
}

// The text with every byte outside printable ASCII written as \xNN, for messages.
inline std::string Shown(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    return shown + "\"";
}

// A decimal integer as the page code reads one, worked out here on its own:
// one optional sign, then one or more ASCII digits and nothing else, within the
// range of int. Empty for any other text.
inline std::optional<long long> ReadDecimal(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size())
        return std::nullopt;
    long long magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > 2147483648LL)
            return std::nullopt;
    }
    const long long number = negative ? -magnitude : magnitude;
    if (number > 2147483647LL || number < -2147483648LL)
        return std::nullopt;
    return number;
}

} // namespace leafcraft::fuzz
