#include "page/NavigationLinks.h"

#include "page/Integer.h"

#include <limits>
#include <optional>
#include <string_view>

namespace leafcraft {

namespace {

const char kCardFragment[] = "#card";

Text CardOfThisDeck(int card) { return kCardFragment + std::to_string(card); }

// The characters that end a folder's name in a base name: the file lies in
// that folder, as every page of the series does, and its links name it alone.
#ifdef _WIN32
constexpr std::string_view kFolderEnds = "/\\";
#else
constexpr std::string_view kFolderEnds = "/";
#endif

// Whether an ASCII character may stand for itself in a URI's path segment that
// holds no ":" (RFC 3986: unreserved, sub-delims and "@").
bool StandsInSegment(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~!$&'()*+,;=@").find(c) != std::string_view::npos;
}

// The file's own name in the base name, as a path segment: every ASCII
// character that may not stand there is percent-encoded, ":" among them, which
// in the first segment would be read as the end of a scheme. Characters beyond
// ASCII stand as they are.
Text InLinkPath(const Text& baseName) {
    const std::size_t folderEnd = baseName.find_last_of(kFolderEnds);
    const std::string_view name =
        std::string_view(baseName).substr(folderEnd == Text::npos ? 0 : folderEnd + 1);
    static const char kHexDigits[] = "0123456789ABCDEF";
    Text path;
    path.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || StandsInSegment(c)) {
            path += c;
        } else {
            path += '%';
            path += kHexDigits[byte >> 4];
            path += kHexDigits[byte & 0xF];
        }
    }
    return path;
}

} // namespace

int PageNumber(const Text& indexText) {
    const std::optional<long long> number = ReadInteger(indexText);
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max())
        throw CompositionError("the page index \"" + indexText + "\" is not an integer");
    return static_cast<int>(*number);
}

Text BackTarget(const PageInputs& page, int card) {
    if (card != 1)
        return CardOfThisDeck(card - 1);
    const Text lastCardThere = kPageExtension + CardOfThisDeck(page.CardCount);
    if (page.IndexValue == 0)
        return InLinkPath(page.BaseName) + lastCardThere;
    return InLinkPath(page.BaseName) +
           std::to_string(static_cast<long long>(PageNumber(page.IndexText)) - 1) + lastCardThere;
}

Text NextTarget(const PageInputs& page, int card) {
    if (card != page.CardCount)
        return CardOfThisDeck(card + 1);
    return InLinkPath(page.BaseName) +
           std::to_string(static_cast<long long>(PageNumber(page.IndexText)) + 1) + kPageExtension;
}

} // namespace leafcraft
