#include "page/Escaping.h"

#include "page/NarrowText.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace leafcraft {

namespace {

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

// The entities WML 1.1 defines; a reference to any other name is no reference
// a WML reader knows.
constexpr std::string_view kWmlEntities[] = {"amp", "lt", "gt", "quot", "apos", "nbsp", "shy"};

// The length of the reference that begins at the "&" at `at` and is kept, or 0
// when its "&" is text.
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
    while (IsAsciiLetter(At(text, end)))
        ++end;
    if (At(text, end) != ';')
        return 0;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    return std::find(std::begin(kWmlEntities), std::end(kWmlEntities), name) !=
                   std::end(kWmlEntities)
               ? end + 1 - at
               : 0;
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

// The length of the "$$", "$(name)" or "$(name:conversion)" that begins at the
// "$" at `at`, or 0 when that "$" is text.
std::size_t VariableLength(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    if (At(text, end) == '$')
        return 2;
    if (At(text, end) != '(')
        return 0;
    if (!IsNameStart(At(text, ++end)))
        return 0;
    while (IsVariableChar(At(text, end)))
        ++end;
    if (At(text, end) == ':') {
        const std::size_t word = ++end;
        while (IsAsciiLetter(At(text, end)))
            ++end;
        if (!IsConversion(text.substr(word, end - word)))
            return 0;
    }
    return At(text, end) == ')' ? end + 1 - at : 0;
}

// What becomes of the text at some position: `length` bytes are written as
// `replacement`, or as they are when it is empty.
struct Piece {
    std::size_t length = 1;
    std::string_view replacement;
};

// Writes `text`, which holds no character XML forbids, each piece as `pieceAt`
// says, copying the runs of bytes that stay as they are in one go.
template <typename PieceAt> void AppendPieces(std::string_view text, Text& out, PieceAt&& pieceAt) {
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

// Writes `text` with spaces for its forbidden characters, each piece as
// `pieceAt` says.
template <typename PieceAt>
void AppendEscaped(std::string_view text, Text& out, PieceAt&& pieceAt) {
    // Most texts hold nothing to decide on: write them in one go.
    if (std::none_of(text.begin(), text.end(), IsNotable)) {
        out.append(text);
        return;
    }
    Text cleaned;
    AppendPieces(WithSpacesForForbidden(text, cleaned), out, pieceAt);
}

Piece Ampersand(std::string_view text, std::size_t at) {
    const std::size_t reference = ReferenceLength(text, at);
    return reference > 0 ? Piece{reference, {}} : Piece{1, "&amp;"};
}

Piece Dollar(std::string_view text, std::size_t at) {
    const std::size_t variable = VariableLength(text, at);
    return variable > 0 ? Piece{variable, {}} : Piece{1, "$$"};
}

// What no attribute value in double quotes may hold as it is.
Piece InAttributeValue(char c) {
    switch (c) {
    case '<':
        return Piece{1, "&lt;"};
    case '"':
        return Piece{1, "&quot;"};
    // A parser reads a bare tab in an attribute value as a blank.
    case '\t':
        return Piece{1, "&#9;"};
    default:
        return Piece{};
    }
}

// An attribute value whose references and variables were typed on purpose.
void AppendTypedAttribute(std::string_view text, Text& out) {
    AppendEscaped(text, out, [](std::string_view text, std::size_t at) {
        switch (text[at]) {
        case '&':
            return Ampersand(text, at);
        case '$':
            return Dollar(text, at);
        default:
            return InAttributeValue(text[at]);
        }
    });
}

// Markup typed in a card line.

constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kPiOpen = "<?";
constexpr std::string_view kPiClose = "?>";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (IsSpace(At(text, at)))
        ++at;
    return at;
}

// The length of the name at `at`, or 0. Names are ASCII, without ":", which
// would ask a reader for a namespace the deck does not declare.
std::size_t NameLength(std::string_view text, std::size_t at) {
    if (!IsNameStart(At(text, at)))
        return 0;
    std::size_t end = at + 1;
    while (IsNameChar(At(text, end)))
        ++end;
    return end - at;
}

enum class MarkupKind {
    None,     // the "<" is text
    Verbatim, // a comment or processing instruction, written as typed
    Cdata,    // a CDATA section
    StartTag, // "<name ...>"
    EndTag,   // "</name>"
    EmptyTag, // "<name .../>"
};

struct Markup {
    MarkupKind kind = MarkupKind::None;
    std::size_t length = 1;
    std::string_view name; // of a tag
};

Markup CommentAt(std::string_view text, std::size_t at) {
    // "--" may stand only at the comment's end.
    const std::size_t dashes = text.find("--", at + kCommentOpen.size());
    if (dashes == std::string_view::npos || At(text, dashes + 2) != '>')
        return {};
    return {MarkupKind::Verbatim, dashes + kCommentClose.size() - at, {}};
}

Markup ProcessingInstructionAt(std::string_view text, std::size_t at) {
    const std::size_t target = at + kPiOpen.size();
    const std::size_t length = NameLength(text, target);
    if (length == 0)
        return {};
    // The target "xml" in any case is the XML declaration's, which stands only
    // at the start of a document.
    Text lower(text.substr(target, length));
    for (char& c : lower)
        c = static_cast<char>(c | 0x20);
    if (lower == "xml")
        return {};
    const std::size_t afterTarget = target + length;
    if (!text.substr(afterTarget).starts_with(kPiClose) && !IsSpace(At(text, afterTarget)))
        return {};
    const std::size_t close = text.find(kPiClose, afterTarget);
    if (close == std::string_view::npos)
        return {};
    return {MarkupKind::Verbatim, close + kPiClose.size() - at, {}};
}

Markup TagAt(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    const bool endTag = At(text, end) == '/';
    if (endTag)
        ++end;
    const std::size_t nameLength = NameLength(text, end);
    if (nameLength == 0)
        return {};
    const std::string_view name = text.substr(end, nameLength);
    end = SkipSpace(text, end + nameLength);
    if (endTag)
        return At(text, end) == '>' ? Markup{MarkupKind::EndTag, end + 1 - at, name} : Markup{};
    std::vector<std::string_view> attributes;
    for (bool spaced = end > at + 1 + nameLength;; spaced = true) {
        if (At(text, end) == '>')
            return {MarkupKind::StartTag, end + 1 - at, name};
        if (At(text, end) == '/' && At(text, end + 1) == '>')
            return {MarkupKind::EmptyTag, end + 2 - at, name};
        const std::size_t attributeLength = spaced ? NameLength(text, end) : 0;
        if (attributeLength == 0)
            return {};
        const std::string_view attribute = text.substr(end, attributeLength);
        if (std::find(attributes.begin(), attributes.end(), attribute) != attributes.end())
            return {};
        attributes.push_back(attribute);
        end = SkipSpace(text, end + attributeLength);
        if (At(text, end) != '=')
            return {};
        end = SkipSpace(text, end + 1);
        const char quote = At(text, end);
        if (quote != '"' && quote != '\'')
            return {};
        const std::size_t close = text.find(quote, end + 1);
        if (close == std::string_view::npos ||
            text.substr(end + 1, close - end - 1).find('<') != std::string_view::npos)
            return {};
        const std::size_t next = SkipSpace(text, close + 1);
        // Attributes are set apart by white space.
        if (next == close + 1 && At(text, next) != '>' && At(text, next) != '/')
            return {};
        end = next;
    }
}

// The markup that begins at the "<" at `at`, complete within `text`.
Markup MarkupAt(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(kCdataOpen)) {
        const std::size_t close = text.find(kCdataClose, at + kCdataOpen.size());
        if (close == std::string_view::npos)
            return {};
        return {MarkupKind::Cdata, close + kCdataClose.size() - at, {}};
    }
    if (rest.starts_with(kCommentOpen))
        return CommentAt(text, at);
    if (rest.starts_with(kPiOpen))
        return ProcessingInstructionAt(text, at);
    return TagAt(text, at);
}

bool IsTag(MarkupKind kind) {
    return kind == MarkupKind::StartTag || kind == MarkupKind::EndTag ||
           kind == MarkupKind::EmptyTag;
}

// Whether every end tag in the lines closes the innermost element still open,
// and none is left open after the last line.
bool TagsBalance(const std::vector<std::string_view>& lines) {
    std::vector<std::string_view> open;
    for (const std::string_view line : lines) {
        for (std::size_t at = line.find('<'); at != std::string_view::npos;
             at = line.find('<', at)) {
            const Markup markup = MarkupAt(line, at);
            if (markup.kind == MarkupKind::StartTag) {
                open.push_back(markup.name);
            } else if (markup.kind == MarkupKind::EndTag) {
                if (open.empty() || open.back() != markup.name)
                    return false;
                open.pop_back();
            }
            at += markup.length;
        }
    }
    return open.empty();
}

// One card line, its tags kept as markup or written as text.
void AppendCardLine(std::string_view line, bool tagsAreMarkup, Text& out) {
    std::size_t cdataEnd = 0; // inside a CDATA section up to here
    AppendPieces(line, out, [&](std::string_view text, std::size_t at) {
        if (at < cdataEnd) // only variables are read in a CDATA section
            return text[at] == '$' ? Dollar(text, at) : Piece{};
        switch (text[at]) {
        case '&':
            return Ampersand(text, at);
        case '$':
            return Dollar(text, at);
        case '<': {
            const Markup markup = MarkupAt(text, at);
            if (markup.kind == MarkupKind::Verbatim)
                return Piece{markup.length, {}};
            if (markup.kind == MarkupKind::Cdata) {
                cdataEnd = at + markup.length;
                return Piece{kCdataOpen.size(), {}};
            }
            // A tag's "<" only: its attribute values go on under the rules of text,
            // which they share, and hold no "<".
            return IsTag(markup.kind) && tagsAreMarkup ? Piece{} : Piece{1, "&lt;"};
        }
        case '>':
            return at >= 2 && text.substr(at - 2, 2) == "]]" ? Piece{1, "&gt;"} : Piece{};
        default:
            return Piece{};
        }
    });
}

} // namespace

void AppendMetaContent(std::string_view text, Text& out) { AppendTypedAttribute(text, out); }

void AppendCardTitle(std::string_view text, Text& out) { AppendTypedAttribute(text, out); }

void AppendLinkTarget(std::string_view target, Text& out) {
    AppendEscaped(target, out, [](std::string_view text, std::size_t at) {
        switch (text[at]) {
        case '&':
            return Piece{1, "&amp;"};
        case '$':
            return Piece{1, "$$"};
        default:
            return InAttributeValue(text[at]);
        }
    });
}

void AppendCardText(const std::vector<Text>& lines, std::string_view lineBreak, Text& out) {
    const auto plain = [](const Text& line) {
        return std::none_of(line.begin(), line.end(), IsNotable);
    };
    if (std::all_of(lines.begin(), lines.end(), plain)) {
        for (const Text& line : lines)
            out.append(line).append(lineBreak);
        return;
    }
    std::vector<Text> cleaned(lines.size());
    std::vector<std::string_view> text(lines.size());
    bool holdsMarkup = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text[i] = plain(lines[i]) ? std::string_view(lines[i])
                                  : WithSpacesForForbidden(lines[i], cleaned[i]);
        holdsMarkup = holdsMarkup || text[i].find('<') != std::string_view::npos;
    }
    const bool tagsAreMarkup = holdsMarkup && TagsBalance(text);
    for (const std::string_view line : text) {
        AppendCardLine(line, tagsAreMarkup, out);
        out.append(lineBreak);
    }
}

} // namespace leafcraft
