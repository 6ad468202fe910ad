#include "page/Escaping.h"

#include "page/WmlElements.h"
#include "page/XmlChars.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leafcraft {

namespace {

char At(std::string_view text, std::size_t at) { return at < text.size() ? text[at] : '\0'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-'; }
bool IsVariableChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

Text Lowercase(std::string_view word) {
    Text lower(word);
    for (char& c : lower)
        c = IsAsciiLetter(c) ? static_cast<char>(c | 0x20) : c;
    return lower;
}

unsigned DigitValue(char c) {
    if (IsDigit(c))
        return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// The number of bytes of a character XML forbids (IsXmlChar) at `at`, or 0. Beyond ASCII,
// valid UTF-8 holds only two such characters, U+FFFE and U+FFFF (EF BF BE and EF BF BF): only a
// control character or the byte EF begins one. Bytes that are not valid UTF-8 are left alone.
std::size_t ForbiddenLength(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80)
        return IsXmlChar(byte) ? 0 : 1;
    if (byte != 0xEF || at + 2 >= text.size())
        return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80)
        return 0;
    const char32_t code = (byte & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
    return IsXmlChar(code) ? 0 : 3;
}

// References.

// The entities WML 1.1 defines; a reference to any other name is no reference
// a WML reader knows. Each is written as the reference that every reader knows,
// with or without the document type.
struct Entity {
    std::string_view name;
    std::string_view written;
    char32_t character;
};
constexpr Entity kWmlEntities[] = {{"amp", "&amp;", '&'},    {"lt", "&lt;", '<'},
                                   {"gt", "&gt;", '>'},      {"quot", "&quot;", '"'},
                                   {"apos", "&apos;", '\''}, {"nbsp", "&#160;", 0xA0},
                                   {"shy", "&#173;", 0xAD}};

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
        // `code` stays within a few digits of 0x10FFFF, well inside char32_t.
        if (end == digits || At(text, end) != ';' || !IsXmlChar(static_cast<char32_t>(code)))
            return 0;
        return end + 1 - at;
    }
    while (IsAsciiLetter(At(text, end)))
        ++end;
    if (At(text, end) != ';')
        return 0;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    const bool known = std::any_of(std::begin(kWmlEntities), std::end(kWmlEntities),
                                   [&](const Entity& entity) { return entity.name == name; });
    return known ? end + 1 - at : 0;
}

// How a kept reference is written.
std::string_view WrittenReference(std::string_view reference) {
    for (const Entity& entity : kWmlEntities)
        if (reference.substr(1, reference.size() - 2) == entity.name)
            return entity.written;
    return reference;
}

// Variables.

bool IsConversion(std::string_view word) {
    const Text lower = Lowercase(word);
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

// The character a kept reference stands for.
char32_t ReferencedCharacter(std::string_view reference) {
    if (reference[1] != '#') {
        for (const Entity& entity : kWmlEntities)
            if (reference.substr(1, reference.size() - 2) == entity.name)
                return entity.character;
        return 0;
    }
    const bool hex = reference[2] == 'x';
    char32_t code = 0;
    for (std::size_t at = hex ? 3 : 2; at + 1 < reference.size(); ++at)
        code = code * (hex ? 16 : 10) + DigitValue(reference[at]);
    return code;
}

// Markup typed in a card line.

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kPiOpen = "<?";
constexpr std::string_view kPiClose = "?>";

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

// How a text is read: which of its characters may begin more than themselves.
enum class Reading {
    CardLine, // references, variables and markup
    Typed,    // references and variables
    Uri,      // nothing: a link target holds neither
};

// What a piece of text is, and so how it is written.
enum class Kind {
    Plain,     // bytes that are written as they are
    Forbidden, // a character XML forbids: a space
    Reference, // a kept reference
    Ampersand, // an "&" that begins no kept reference
    Variable,  // a kept "$$" or "$(name)"
    Dollar,    // a "$" that begins no kept variable
    Less,      // a "<" that begins no markup
    CdataEnd,  // the ">" of a "]]>"
    Quote,     // "\""
    Tab,       // a tab
    Verbatim,  // a comment, processing instruction or CDATA section
    StartTag,  // "<name ...>"
    EndTag,    // "</name>"
    EmptyTag,  // "<name .../>"
};

struct Token {
    Kind kind;
    std::size_t at;
    std::size_t length = 1;
    // Of a tag: the element's rule when WML allows it in a card, else null.
    const wml::ElementRule* element = nullptr;
};

bool IsTag(Kind kind) {
    return kind == Kind::StartTag || kind == Kind::EndTag || kind == Kind::EmptyTag;
}

// The names of one tag's attributes so far, to find one named twice: a few
// compared in turn, more in a hash table of their places in the tag, so that
// a tag of many attributes costs time in proportion to its length.
class AttributeNames {
public:
    AttributeNames(std::string_view text, std::size_t tag) : text_(text), tag_(tag) {}

    // Adds the name of `length` bytes at `at`; false when the tag has it
    // already, or when it stands more than 4 GiB into the tag, which is then
    // no tag.
    bool Add(std::size_t at, std::size_t length) {
        if (at - tag_ >= kEmpty)
            return false;
        const auto place = static_cast<std::uint32_t>(at - tag_);
        const std::string_view name = text_.substr(at, length);
        if (table_.empty()) {
            for (std::size_t i = 0; i < count_; ++i)
                if (Name(few_[i]) == name)
                    return false;
            if (count_ < kFew) {
                few_[count_++] = place;
                return true;
            }
            Grow();
        }
        if (!Insert(place))
            return false;
        if (++count_ * 2 > table_.size())
            Grow();
        return true;
    }

private:
    static constexpr std::size_t kFew = 8;
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    std::string_view Name(std::uint32_t place) const {
        return text_.substr(tag_ + place, NameLength(text_, tag_ + place));
    }

    static std::size_t Hash(std::string_view name) {
        std::size_t hash = 1469598103934665603u;
        for (const char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
        return hash;
    }

    bool Insert(std::uint32_t place) {
        const std::string_view name = Name(place);
        const std::size_t mask = table_.size() - 1;
        for (std::size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
            if (table_[slot] == kEmpty) {
                table_[slot] = place;
                return true;
            }
            if (Name(table_[slot]) == name)
                return false;
        }
    }

    void Grow() {
        std::vector<std::uint32_t> old(std::max<std::size_t>(4 * kFew, 2 * table_.size()), kEmpty);
        old.swap(table_);
        if (old.empty()) {
            for (std::size_t i = 0; i < count_; ++i)
                Insert(few_[i]);
        }
        for (const std::uint32_t place : old)
            if (place != kEmpty)
                Insert(place);
    }

    std::string_view text_;
    std::size_t tag_; // where the tag begins in the text
    std::uint32_t few_[kFew] = {};
    std::size_t count_ = 0;
    std::vector<std::uint32_t> table_;
};

// Reads a text piece by piece. Each search for the end of a piece (a comment's
// "--", a processing instruction's "?>", a CDATA section's "]]>", the quote
// that closes an attribute value, a character XML forbids) remembers what it
// found, and the pieces are read in order: so a text is read in time that grows
// with its length, however many of its pieces begin and never end.
class Scanner {
public:
    Scanner(std::string_view text, Reading reading) : text_(text), reading_(reading) {}

    bool Done() const { return at_ >= text_.size(); }

    Token Next() {
        const Token token = TokenAt(at_);
        at_ += token.length;
        return token;
    }

    std::string_view Piece(const Token& token) const {
        return text_.substr(token.at, token.length);
    }

private:
    // The last search for one string: from where, and what it found.
    struct Search {
        std::string_view what;
        std::size_t from = std::string_view::npos;
        std::size_t found = std::string_view::npos;
    };

    // The first place at or after `from` where `search.what` stands. Since
    // `search.found` was the first at or after `search.from`, it is the first
    // at or after any later `from` up to it.
    std::size_t Find(Search& search, std::size_t from) const {
        if (search.from == std::string_view::npos || from < search.from ||
            (search.found != std::string_view::npos && search.found < from)) {
            search.from = from;
            search.found = text_.find(search.what, from);
        }
        return search.found;
    }

    // Whether a character XML forbids stands in [from, end).
    bool HoldsForbidden(std::size_t from, std::size_t end) {
        if (forbiddenFrom_ == std::string_view::npos || from < forbiddenFrom_ ||
            (forbidden_ != std::string_view::npos && forbidden_ < from)) {
            forbiddenFrom_ = from;
            forbidden_ = std::string_view::npos;
            for (std::size_t at = from; at < text_.size(); ++at) {
                if (ForbiddenLength(text_, at) > 0) {
                    forbidden_ = at;
                    break;
                }
            }
        }
        return forbidden_ != std::string_view::npos && forbidden_ < end;
    }

    Token CommentAt(std::size_t at) {
        // "--" may stand only at the comment's end.
        const std::size_t dashes = Find(dashes_, at + kCommentOpen.size());
        if (dashes == std::string_view::npos || At(text_, dashes + 2) != '>')
            return {Kind::Less, at};
        return {Kind::Verbatim, at, dashes + kCommentClose.size() - at};
    }

    Token ProcessingInstructionAt(std::size_t at) {
        const std::size_t target = at + kPiOpen.size();
        const std::size_t length = NameLength(text_, target);
        // The target "xml" in any case is the XML declaration's, which stands
        // only at the start of a document.
        if (length == 0 || Lowercase(text_.substr(target, length)) == "xml")
            return {Kind::Less, at};
        const std::size_t afterTarget = target + length;
        if (!text_.substr(afterTarget).starts_with(kPiClose) && !IsSpace(At(text_, afterTarget)))
            return {Kind::Less, at};
        const std::size_t close = Find(piClose_, afterTarget);
        if (close == std::string_view::npos)
            return {Kind::Less, at};
        return {Kind::Verbatim, at, close + kPiClose.size() - at};
    }

    Token CdataAt(std::size_t at) {
        const std::size_t close = Find(cdataClose_, at + kCdataOpen.size());
        if (close == std::string_view::npos)
            return {Kind::Less, at};
        return {Kind::Verbatim, at, close + kCdataClose.size() - at};
    }

    Token TagAt(std::size_t at) {
        const Token none{Kind::Less, at};
        std::size_t end = at + 1;
        const bool endTag = At(text_, end) == '/';
        if (endTag)
            ++end;
        const std::size_t nameLength = NameLength(text_, end);
        if (nameLength == 0)
            return none;
        const wml::ElementRule* element = wml::FindElement(text_.substr(end, nameLength));
        end = SkipSpace(text_, end + nameLength);
        if (endTag)
            return At(text_, end) == '>' ? Token{Kind::EndTag, at, end + 1 - at, element} : none;
        AttributeNames attributes(text_, at);
        for (bool spaced = end > at + 1 + nameLength;; spaced = true) {
            if (At(text_, end) == '>')
                return {Kind::StartTag, at, end + 1 - at, element};
            if (At(text_, end) == '/' && At(text_, end + 1) == '>')
                return {Kind::EmptyTag, at, end + 2 - at, element};
            const std::size_t attributeLength = spaced ? NameLength(text_, end) : 0;
            if (attributeLength == 0)
                return none;
            // No WML element declares a namespace.
            if (text_.substr(end, attributeLength) == "xmlns" ||
                !attributes.Add(end, attributeLength))
                return none;
            end = SkipSpace(text_, end + attributeLength);
            if (At(text_, end) != '=')
                return none;
            end = SkipSpace(text_, end + 1);
            const char quote = At(text_, end);
            if (quote != '"' && quote != '\'')
                return none;
            const std::size_t close = Find(quote == '"' ? doubleQuote_ : singleQuote_, end + 1);
            if (close == std::string_view::npos ||
                text_.substr(end + 1, close - end - 1).find('<') != std::string_view::npos)
                return none;
            const std::size_t next = SkipSpace(text_, close + 1);
            // Attributes are set apart by white space.
            if (next == close + 1 && At(text_, next) != '>' && At(text_, next) != '/')
                return none;
            end = next;
        }
    }

    Token MarkupAt(std::size_t at) {
        const std::string_view rest = text_.substr(at);
        const Token markup = rest.starts_with(kCdataOpen)     ? CdataAt(at)
                             : rest.starts_with(kCommentOpen) ? CommentAt(at)
                             : rest.starts_with(kPiOpen)      ? ProcessingInstructionAt(at)
                                                              : TagAt(at);
        // A character XML forbids ends markup: it will stand as a space.
        if (markup.kind != Kind::Less && HoldsForbidden(at, at + markup.length))
            return {Kind::Less, at};
        return markup;
    }

    // Whether a piece other than plain text begins at `at`.
    bool BeginsPiece(std::size_t at) const {
        const char c = text_[at];
        if (c == '&' || c == '$' || c == '<' || c == '"' || c == '\t')
            return true;
        if (c == '>')
            return at >= 2 && text_[at - 1] == ']' && text_[at - 2] == ']';
        // Only a control character or the lead byte of U+FFFE or U+FFFF may be forbidden.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 || byte == 0xEF) && ForbiddenLength(text_, at) > 0;
    }

    // The piece that begins at `at`.
    Token TokenAt(std::size_t at) {
        switch (text_[at]) {
        case '&': {
            const std::size_t reference = reading_ == Reading::Uri ? 0 : ReferenceLength(text_, at);
            return reference > 0 ? Token{Kind::Reference, at, reference}
                                 : Token{Kind::Ampersand, at};
        }
        case '$': {
            const std::size_t variable = reading_ == Reading::Uri ? 0 : VariableLength(text_, at);
            return variable > 0 ? Token{Kind::Variable, at, variable} : Token{Kind::Dollar, at};
        }
        case '<':
            return reading_ == Reading::CardLine ? MarkupAt(at) : Token{Kind::Less, at};
        case '"':
            return {Kind::Quote, at};
        case '\t':
            return {Kind::Tab, at};
        default:
            break;
        }
        if (const std::size_t forbidden = ForbiddenLength(text_, at); forbidden > 0)
            return {Kind::Forbidden, at, forbidden};
        if (BeginsPiece(at))
            return {Kind::CdataEnd, at};
        std::size_t end = at + 1;
        while (end < text_.size() && !BeginsPiece(end))
            ++end;
        return {Kind::Plain, at, end - at};
    }

    std::string_view text_;
    Reading reading_;
    std::size_t at_ = 0;
    Search dashes_{"--"};
    Search piClose_{kPiClose};
    Search cdataClose_{kCdataClose};
    Search doubleQuote_{"\""};
    Search singleQuote_{"'"};
    std::size_t forbiddenFrom_ = std::string_view::npos;
    std::size_t forbidden_ = std::string_view::npos;
};

// Where a text stands, which decides how some of its pieces are written.
enum class Place {
    CardText,  // a card's paragraph, and the inside of a tag typed there
    Attribute, // an attribute value in double quotes
};

void AppendToken(std::string_view piece, Kind kind, Place place, bool markup, Text& out);

// Writes `text`, in which no "<" begins markup.
void AppendText(std::string_view text, Reading reading, Place place, Text& out) {
    Scanner scanner(text, reading);
    while (!scanner.Done()) {
        const Token token = scanner.Next();
        AppendToken(scanner.Piece(token), token.kind, place, false, out);
    }
}

// Writes one piece; a tag stands as markup when `markup` is set.
void AppendToken(std::string_view piece, Kind kind, Place place, bool markup, Text& out) {
    const bool attribute = place == Place::Attribute;
    switch (kind) {
    case Kind::Plain:
    case Kind::Variable:
    case Kind::Verbatim:
        out.append(piece);
        break;
    case Kind::Forbidden:
        out += ' ';
        break;
    case Kind::Reference:
        out.append(WrittenReference(piece));
        break;
    case Kind::Ampersand:
        out.append("&amp;");
        break;
    case Kind::Dollar:
        out.append("$$");
        break;
    case Kind::Less:
        out.append("&lt;");
        break;
    case Kind::CdataEnd:
        out.append(attribute ? ">" : "&gt;");
        break;
    case Kind::Quote:
        out.append(attribute ? "&quot;" : "\"");
        break;
    case Kind::Tab:
        // A parser reads a bare tab in an attribute value as a blank.
        out.append(attribute ? "&#9;" : "\t");
        break;
    case Kind::StartTag:
    case Kind::EndTag:
    case Kind::EmptyTag:
        // The tag's "<", then the rest under the rules of text: its attribute
        // values share them, and hold no "<".
        out.append(markup ? "<" : "&lt;");
        AppendText(piece.substr(1), Reading::Typed, Place::CardText, out);
        break;
    }
}

// Attribute values, as a validating reader reads them.

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The value of an attribute that is not CDATA as XML normalizes it: each
// reference replaced by its character, each white space character by a space,
// leading and trailing spaces dropped and each run of spaces made one.
std::string NormalizedValue(std::string_view value) {
    std::string decoded;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '&') {
            if (const std::size_t length = ReferenceLength(value, at); length > 0) {
                AppendUtf8(ReferencedCharacter(value.substr(at, length)), decoded);
                at += length - 1;
                continue;
            }
        }
        decoded += value[at] == '\t' || value[at] == '\n' || value[at] == '\r' ? ' ' : value[at];
    }
    std::string normalized;
    for (std::size_t at = 0; at < decoded.size(); ++at) {
        if (decoded[at] == ' ' && (normalized.empty() || normalized.back() == ' '))
            continue;
        normalized += decoded[at];
    }
    if (!normalized.empty() && normalized.back() == ' ')
        normalized.pop_back();
    return normalized;
}

// The character at `at` of UTF-8 text and its length, or a length of 0 for
// bytes that are no character.
std::pair<char32_t, std::size_t> CharacterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size())
        return {0, 0};
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return {0, 0};
    return {c, length};
}

// XML's NameStartChar and NameChar.
bool IsXmlNameStart(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}
bool IsXmlNameChar(char32_t c) {
    return IsXmlNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whether the text is one XML name (`name`), or one name token: name
// characters, whichever comes first.
bool IsNameOrToken(std::string_view text, bool name) {
    if (text.empty())
        return false;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = CharacterAt(text, at);
        const bool fits = name && at == 0 ? IsXmlNameStart(c) : IsXmlNameChar(c);
        if (length == 0 || !fits)
            return false;
        at += length;
    }
    return true;
}

} // namespace

// The ids of a deck.

void DeckIds::Add(std::string id) { ids_.insert(std::move(id)); }

bool DeckIds::Holds(const std::string& id) const { return ids_.count(id) > 0; }

namespace {

// Whether the attributes of a typed tag of `element` leave it valid: only
// attributes its list declares, each with a value of its declared kind, and
// every required one. `id` receives the tag's id, if it has one.
bool AttributesFit(const wml::ElementRule& element, std::string_view tag,
                   std::optional<std::string>& id) {
    std::size_t at = 1 + NameLength(tag, 1);
    std::uint32_t present = 0; // one bit for each attribute of the list
    for (at = SkipSpace(tag, at); IsNameStart(At(tag, at)); at = SkipSpace(tag, at)) {
        const std::size_t nameLength = NameLength(tag, at);
        const wml::AttributeRule* rule = wml::FindAttribute(element, tag.substr(at, nameLength));
        if (rule == nullptr)
            return false;
        present |= std::uint32_t{1} << (rule - element.attributes.data());
        at = SkipSpace(tag, SkipSpace(tag, at + nameLength) + 1); // past "="
        const char quote = tag[at];
        const std::size_t close = tag.find(quote, at + 1);
        const std::string_view value = tag.substr(at + 1, close - at - 1);
        at = close + 1;
        if (rule->type == wml::AttributeType::Cdata)
            continue;
        std::string normalized = NormalizedValue(value);
        switch (rule->type) {
        case wml::AttributeType::Id:
            if (!IsNameOrToken(normalized, true))
                return false;
            id = std::move(normalized);
            break;
        case wml::AttributeType::Nmtoken:
            if (!IsNameOrToken(normalized, false))
                return false;
            break;
        case wml::AttributeType::Enumeration:
            if (std::find(rule->values.begin(), rule->values.end(), normalized) ==
                rule->values.end())
                return false;
            break;
        case wml::AttributeType::Cdata:
            break;
        }
    }
    for (std::size_t k = 0; k < element.attributes.size(); ++k)
        if (element.attributes[k].required && (present & (std::uint32_t{1} << k)) == 0)
            return false;
    return true;
}

// What a piece of a card's text is to the content model of the element it
// stands in.
enum class Content {
    Blank,  // white space
    Text,   // any other character data
    Markup, // a comment or a processing instruction
};

Content ContentOf(const Token& token, std::string_view piece) {
    switch (token.kind) {
    case Kind::Forbidden: // written as a space
    case Kind::Tab:
        return Content::Blank;
    case Kind::Plain:
        return std::all_of(piece.begin(), piece.end(), IsSpace) ? Content::Blank : Content::Text;
    case Kind::Verbatim:
        return piece.starts_with(kCdataOpen) ? Content::Text : Content::Markup;
    default:
        return Content::Text;
    }
}

// Decides which of a card's typed tags stand as markup, reading the card's
// pieces in order, once. The tags of elements that WML allows in a card must
// balance across the card's lines, or none is markup. An element is markup
// when its parent's content model takes it where it stands, its attributes fit
// and its id is new to the deck, and, at its end tag, when its content fits its
// own model. An element that does not is text with everything inside it; its
// parent then holds text there, which may in turn undo the parent.
class MarkupPlan {
public:
    explicit MarkupPlan(DeckIds& deckIds) : deckIds_(deckIds) {}

    void Take(const Token& token, std::string_view piece) {
        if (!balanced_)
            return;
        if (!IsTag(token.kind) || token.element == nullptr) {
            // The tag of any other element is written as text.
            Hold(IsTag(token.kind) ? Content::Text : ContentOf(token, piece));
            return;
        }
        if (token.kind == Kind::EndTag)
            End(token.element);
        else
            Start(*token.element, piece, token.kind == Kind::EmptyTag);
    }

    // The end of a line: a line end, and a line break where one may stand.
    void LineEnd() {
        if (balanced_)
            Hold(Content::Blank);
    }

    // Whether the card's tags balanced; if so, the deck now holds their ids.
    bool Finish() {
        balanced_ = balanced_ && open_.empty();
        if (!balanced_)
            return false;
        for (const std::string& id : cardIds_)
            deckIds_.Add(id);
        return true;
    }

    // Whether the card's `ordinal`th tag of an element WML allows in a card,
    // counting start and empty-element tags from 0, stands as markup.
    bool Kept(std::size_t ordinal) const { return balanced_ && kept_[ordinal]; }

private:
    struct Open {
        const wml::ElementRule* element;
        std::uint32_t ordinal;
        wml::ContentState state;
        wml::ContentState parentStateBefore;
        bool text;  // written as text, with all inside it
        bool fails; // its content has broken its model
    };

    wml::ContentState& ParentState() {
        return open_.empty() ? paragraphState_ : open_.back().state;
    }

    void Hold(Content content) {
        if (textDepth_ > 0 || open_.empty())
            return; // text takes anything; so does the paragraph
        Open& element = open_.back();
        const wml::Content model = element.element->content;
        if ((model == wml::Content::Empty) ||
            (model == wml::Content::Elements && content == Content::Text))
            element.fails = true;
    }

    void Start(const wml::ElementRule& element, std::string_view tag, bool empty) {
        if (kept_.size() > UINT32_MAX) {
            balanced_ = false; // more tags than a card holds
            return;
        }
        const auto ordinal = static_cast<std::uint32_t>(kept_.size());
        kept_.push_back(false);
        if (textDepth_ > 0) {
            if (!empty) {
                open_.push_back({&element, ordinal, 0, 0, true, false});
                ++textDepth_;
            }
            return;
        }
        const wml::ElementRule& parent = open_.empty() ? wml::Paragraph() : *open_.back().element;
        const std::optional<wml::ContentState> after =
            wml::AfterChild(parent, ParentState(), element.name);
        std::optional<std::string> id;
        if (!after || !AttributesFit(element, tag, id) || (id && !NewId(*id))) {
            Hold(Content::Text);
            if (!empty) {
                open_.push_back({&element, ordinal, 0, 0, true, false});
                ++textDepth_;
            }
            return;
        }
        if (id)
            cardIds_.insert(std::move(*id));
        kept_[ordinal] = true;
        const wml::ContentState before = ParentState();
        ParentState() = *after;
        open_.push_back({&element, ordinal, wml::kNoChildYet, before, false, false});
        if (empty)
            End(&element);
    }

    void End(const wml::ElementRule* element) {
        if (open_.empty() || open_.back().element != element) {
            balanced_ = false;
            return;
        }
        const Open closed = open_.back();
        open_.pop_back();
        if (closed.text) {
            --textDepth_;
            return;
        }
        if (!closed.fails && wml::MayEnd(*closed.element, closed.state))
            return;
        kept_[closed.ordinal] = false;
        ParentState() = closed.parentStateBefore;
        Hold(Content::Text);
    }

    bool NewId(const std::string& id) const {
        return !deckIds_.Holds(id) && cardIds_.count(id) == 0;
    }

    DeckIds& deckIds_;
    std::unordered_set<std::string> cardIds_;
    std::vector<bool> kept_;
    std::vector<Open> open_;
    std::size_t textDepth_ = 0; // of the elements open inside one written as text
    wml::ContentState paragraphState_ = wml::kNoChildYet;
    bool balanced_ = true;
};

} // namespace

void AppendMetaContent(std::string_view text, Text& out) {
    AppendText(text, Reading::Typed, Place::Attribute, out);
}

void AppendCardTitle(std::string_view text, Text& out) {
    AppendText(text, Reading::Typed, Place::Attribute, out);
}

void AppendLinkTarget(std::string_view target, Text& out) {
    AppendText(target, Reading::Uri, Place::Attribute, out);
}

void AppendCardText(const std::vector<Text>& lines, std::string_view lineBreak,
                    std::string_view lineEnd, DeckIds& ids, Text& out) {
    // The card is read twice, once to decide and once to write, rather than
    // keeping its pieces between the two.
    MarkupPlan plan(ids);
    for (const Text& line : lines) {
        Scanner scanner(line, Reading::CardLine);
        while (!scanner.Done()) {
            const Token token = scanner.Next();
            plan.Take(token, scanner.Piece(token));
        }
        plan.LineEnd();
    }
    const bool balanced = plan.Finish();
    std::size_t ordinal = 0;
    std::size_t textDepth = 0;                 // of the elements open inside one written as text
    std::vector<const wml::ElementRule*> open; // the elements open as markup
    for (const Text& line : lines) {
        Scanner scanner(line, Reading::CardLine);
        while (!scanner.Done()) {
            const Token token = scanner.Next();
            bool markup = false;
            if (balanced && IsTag(token.kind) && token.element != nullptr) {
                if (token.kind == Kind::EndTag) {
                    markup = textDepth == 0;
                    if (markup)
                        open.pop_back();
                    else
                        --textDepth;
                } else {
                    const bool kept = plan.Kept(ordinal++);
                    markup = textDepth == 0 && kept;
                    if (token.kind == Kind::StartTag && markup)
                        open.push_back(token.element);
                    else if (token.kind == Kind::StartTag)
                        ++textDepth;
                }
            }
            AppendToken(scanner.Piece(token), token.kind, Place::CardText, markup, out);
        }
        // A line break stands only where the element open takes one.
        if (open.empty() || wml::TakesLineBreaks(*open.back()))
            out.append(lineBreak);
        out.append(lineEnd);
    }
}

bool IsCardElement(std::string_view name) { return wml::FindElement(name) != nullptr; }

std::vector<WholePiece> WholePieces(std::string_view paragraph) {
    std::vector<WholePiece> pieces;
    Scanner scanner(paragraph, Reading::CardLine);
    while (!scanner.Done()) {
        const Token token = scanner.Next();
        if (token.kind == Kind::Verbatim || IsTag(token.kind) || token.kind == Kind::Reference ||
            token.kind == Kind::Variable)
            pieces.push_back({token.at, token.at + token.length});
    }
    return pieces;
}

std::vector<Text> WrappedCardLines(std::string_view paragraph,
                                   const std::vector<std::size_t>& wraps) {
    std::vector<Text> lines;
    std::size_t start = 0;
    if (!wraps.empty()) {
        const std::vector<WholePiece> pieces = WholePieces(paragraph);
        auto piece = pieces.begin();
        for (std::size_t wrap : wraps) {
            while (piece != pieces.end() && piece->end <= wrap)
                ++piece;
            if (piece != pieces.end() && piece->begin < wrap)
                wrap = piece->begin;
            if (wrap <= start || wrap > paragraph.size())
                continue;
            lines.emplace_back(paragraph.substr(start, wrap - start));
            start = wrap;
        }
    }
    lines.emplace_back(paragraph.substr(start));
    return lines;
}

} // namespace leafcraft
