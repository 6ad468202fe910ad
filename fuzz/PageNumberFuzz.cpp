// Reading a page number from any text: either the number the text spells, or
// the composition failure for a text that is not an integer.
#include "FuzzCheck.h"

#include "page/NavigationLinks.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace leafcraft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<long long> expected = fuzz::ReadDecimal(text);
    try {
        const int number = PageNumber(text);
        fuzz::Check(expected.has_value(), "a text that is not an integer gives no page number",
                    fuzz::Shown(text) + " read as " + std::to_string(number));
        fuzz::Check(number == *expected, "the page number is the number the text spells",
                    fuzz::Shown(text) + " read as " + std::to_string(number));
    } catch (const CompositionError&) {
        fuzz::Check(!expected.has_value(), "every integer text gives its page number",
                    fuzz::Shown(text) + " was refused");
    }
    return 0;
}
