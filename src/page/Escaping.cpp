#include "page/Escaping.h"

#include <algorithm>
#include <array>

namespace leafcraft {

namespace {

#ifdef _WIN32
constexpr bool kNarrowTextIsUtf8 = false; // the ANSI code page
#else
constexpr bool kNarrowTextIsUtf8 = true;
#endif

// The bytes that may begin a character XML forbids, and the bytes at which
// escaping has something to decide: every other byte is written as it is, and
// looking them up keeps the common case to one table read per byte.
constexpr std::array<bool, 256> kMayBeForbidden = [] {
    std::array<bool, 256> bytes{};
    for (unsigned byte = 0; byte < 0x20; ++byte)
        bytes[byte] = byte != '\t' && byte != '\n' && byte != '\r';
    bytes[0xEF] = kNarrowTextIsUtf8;
    return bytes;
}();
constexpr std::array<bool, 256> kDecisive = [] {
    std::array<bool, 256> bytes{};
    for (const char c : std::string_view("&<>\"$\t"))
        bytes[static_cast<unsigned char>(c)] = true;
    return bytes;
}();

bool MayBeForbidden(char c) { return kMayBeForbidden[static_cast<unsigned char>(c)]; }
bool IsDecisive(char c) { return kDecisive[static_cast<unsigned char>(c)]; }
constexpr std::array<bool, 256> kNotable = [] {
    std::array<bool, 256> bytes{};
    for (std::size_t byte = 0; byte < bytes.size(); ++byte)
        bytes[byte] = kMayBeForbidden[byte] || kDecisive[byte];
    return bytes;
}();
bool IsNotable(char c) { return kNotable[static_cast<unsigned char>(c)]; }

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-'; }
bool IsVariableChar(char c) { return IsNameStart(c) || IsDigit(c); }

unsigned DigitValue(char c) {
    if (IsDigit(c))
        return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

bool IsXmlChar(unsigned long code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

char At(std::string_view text, std::size_t at) { return at < text.size() ? text[at] : '\0'; }

// The number of bytes of a character XML forbids at `at`, or 0.
std::size_t ForbiddenLength(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20)
        return byte == '\t' || byte == '\n' || byte == '\r' ? 0 : 1;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (kNarrowTextIsUtf8 && byte == 0xEF && At(text, at + 1) == '\xBF' &&
        (At(text, at + 2) == '\xBE' || At(text, at + 2) == '\xBF'))
        return 3;
    return 0;
}

// The text with a space for each character XML forbids: the text itself when
// it holds none, which is nearly always, otherwise a copy in `cleaned`. A
// space is markup nowhere and joins nothing: "<", a control character and "b"
// must not become a tag, nor "]]", one and ">" the end of a CDATA section.
std::string_view WithSpacesForForbidden(std::string_view text, Text& cleaned) {
    std::size_t at = 0;
    while (at < text.size() && (!MayBeForbidden(text[at]) || ForbiddenLength(text, at) == 0))
        ++at;
    if (at == text.size())
        return text;
    cleaned.assign(text.substr(0, at));
    while (at < text.size()) {
        const std::size_t forbidden = ForbiddenLength(text, at);
        if (forbidden == 0) {
            cleaned += text[at++];
        } else {
            cleaned += ' ';
            at += forbidden;
        }
    }
    return cleaned;
}

// The length of the reference that begins at the "&" at `at`, or 0 when none does.
std::size_t ReferenceLength(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    if (At(text, end) == '#') {
        const bool hex = At(text, ++end) == 'x';
        if (hex)
            ++end;
        const std::size_t digits = end;
        unsigned long code = 0;
        for (; end < text.size() && (hex ? IsHexDigit(text[end]) : IsDigit(text[end])); ++end) {
            // Past the last character there is no need to count on.
            code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + DigitValue(text[end]);
        }
        if (end == digits || At(text, end) != ';' || !IsXmlChar(code))
            return 0;
        return end + 1 - at;
    }
    if (!IsNameStart(At(text, end)))
        return 0;
    while (IsNameChar(At(text, end)))
        ++end;
    return At(text, end) == ';' ? end + 1 - at : 0;
}

bool IsConversion(std::string_view word) {
    Text lower(word);
    for (char& c : lower)
        c = static_cast<char>(c | 0x20);
    for (std::string_view known : {"e", "escape", "n", "noesc", "u", "unesc"}) {
        if (lower == known)
            return true;
    }
    return false;
}

// The length of the variable reference or "$$" that begins at the "$" at
// `at`, or 0 when the "$" stands alone.
std::size_t VariableLength(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    if (At(text, end) == '$')
        return 2;
    const bool parenthesised = At(text, end) == '(';
    if (parenthesised)
        ++end;
    if (!IsNameStart(At(text, end)))
        return 0;
    while (IsVariableChar(At(text, end)))
        ++end;
    if (!parenthesised)
        return end - at;
    if (At(text, end) == ':') {
        const std::size_t word = ++end;
        while (IsAsciiLetter(At(text, end)))
            ++end;
        if (!IsConversion(text.substr(word, end - word)))
            return 0;
    }
    return At(text, end) == ')' ? end + 1 - at : 0;
}

// Whether markup can begin at the "<" at `at`.
bool MarkupCanBegin(std::string_view text, std::size_t at) {
    const char next = At(text, at + 1);
    if (IsAsciiLetter(next))
        return true; // a tag
    if (next == '/' || next == '?')
        return IsAsciiLetter(At(text, at + 2)); // an end tag, a processing instruction
    if (next == '!')                            // a comment or a declaration
        return (At(text, at + 2) == '-' && At(text, at + 3) == '-') ||
               IsAsciiLetter(At(text, at + 2));
    return false;
}

// What becomes of the text at some position: `length` bytes are written as
// `replacement`, or as they are when it is empty.
struct Piece {
    std::size_t length = 1;
    std::string_view replacement;
};

// Writes `text` with spaces for its forbidden characters, each piece as
// `pieceAt` says, copying the runs of bytes that stay as they are in one go.
template <typename PieceAt> void AppendEscaped(std::string_view text, Text& out, PieceAt pieceAt) {
    // Most texts hold nothing to decide on: write them in one go.
    if (std::none_of(text.begin(), text.end(), IsNotable)) {
        out.append(text);
        return;
    }
    Text cleaned;
    text = WithSpacesForForbidden(text, cleaned);
    std::size_t unwritten = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (!IsDecisive(text[at])) {
            ++at;
            continue;
        }
        const Piece piece = pieceAt(text, at);
        if (!piece.replacement.empty()) {
            out.append(text.substr(unwritten, at - unwritten)).append(piece.replacement);
            unwritten = at + piece.length;
        }
        at += piece.length;
    }
    out.append(text.substr(unwritten));
}

Piece Ampersand(std::string_view text, std::size_t at) {
    const std::size_t reference = ReferenceLength(text, at);
    return reference > 0 ? Piece{reference, {}} : Piece{1, "&amp;"};
}

Piece Dollar(std::string_view text, std::size_t at) {
    const std::size_t variable = VariableLength(text, at);
    return variable > 0 ? Piece{variable, {}} : Piece{1, "$$"};
}

} // namespace

void AppendAttributeText(std::string_view text, bool substitutesVariables, Text& out) {
    AppendEscaped(text, out, [substitutesVariables](std::string_view text, std::size_t at) {
        switch (text[at]) {
        case '&':
            return Ampersand(text, at);
        case '<':
            return Piece{1, "&lt;"};
        case '"':
            return Piece{1, "&quot;"};
        case '$':
            return substitutesVariables ? Dollar(text, at) : Piece{};
        default:
            return Piece{};
        }
    });
}

void AppendLiteralAttributeText(std::string_view text, Text& out) {
    AppendEscaped(text, out, [](std::string_view text, std::size_t at) {
        switch (text[at]) {
        case '&':
            return Piece{1, "&amp;"};
        case '<':
            return Piece{1, "&lt;"};
        case '"':
            return Piece{1, "&quot;"};
        case '$':
            return Piece{1, "$$"};
        // A parser reads a bare tab in an attribute value as a blank.
        case '\t':
            return Piece{1, "&#9;"};
        default:
            return Piece{};
        }
    });
}

void AppendCardText(std::string_view line, Text& out) {
    AppendEscaped(line, out, [](std::string_view text, std::size_t at) {
        switch (text[at]) {
        case '&':
            return Ampersand(text, at);
        case '<':
            if (text.substr(at).starts_with(kCdataOpen)) {
                const std::size_t close = text.find(kCdataClose, at + kCdataOpen.size());
                const std::size_t end =
                    close == std::string_view::npos ? text.size() : close + kCdataClose.size();
                return Piece{end - at, {}};
            }
            return MarkupCanBegin(text, at) ? Piece{} : Piece{1, "&lt;"};
        case '>':
            return at >= 2 && text.substr(at - 2, 2) == "]]" ? Piece{1, "&gt;"} : Piece{};
        case '$':
            return Dollar(text, at);
        default:
            return Piece{};
        }
    });
}

} // namespace leafcraft
