#include "page/Escaping.h"

#include <algorithm>
#include <string_view>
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

bool IsXmlChar(unsigned long code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The number of bytes of a character XML forbids at `at`, or 0.
std::size_t ForbiddenLength(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20)
        return byte == '\t' || byte == '\n' || byte == '\r' ? 0 : 1;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (byte == 0xEF && At(text, at + 1) == '\xBF' &&
        (At(text, at + 2) == '\xBE' || At(text, at + 2) == '\xBF'))
        return 3;
    return 0;
}

bool HoldsForbidden(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if (ForbiddenLength(text, at) > 0)
            return true;
    return false;
}

// References.

// The entities WML 1.1 defines; a reference to any other name is no reference
// a WML reader knows. Each is written as the reference that every reader knows,
// with or without the document type.
struct Entity {
    std::string_view name;
    std::string_view written;
};
constexpr Entity kWmlEntities[] = {{"amp", "&amp;"},   {"lt", "&lt;"},     {"gt", "&gt;"},
                                   {"quot", "&quot;"}, {"apos", "&apos;"}, {"nbsp", "&#160;"},
                                   {"shy", "&#173;"}};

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

// Markup typed in a card line.

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kPiOpen = "<?";
constexpr std::string_view kPiClose = "?>";

// What WML 1.1 allows in a card's paragraph, and inside those elements.
constexpr std::string_view kCardElements[] = {
    "em", "strong", "b",      "i",      "u",        "big",     "small",     "br",       "img",
    "a",  "anchor", "go",     "prev",   "noop",     "refresh", "postfield", "setvar",   "table",
    "tr", "td",     "select", "option", "optgroup", "onevent", "input",     "fieldset", "do"};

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
    Token(Kind kind, std::size_t at, std::size_t length = 1, std::string_view name = {})
        : kind(kind), at(at), length(length), name(name),
          cardElement(!name.empty() && IsCardElement(name)) {}

    Kind kind;
    std::size_t at;
    std::size_t length;
    std::string_view name; // of a tag
    bool cardElement;      // a tag of an element WML allows in a card
};

bool IsTag(Kind kind) {
    return kind == Kind::StartTag || kind == Kind::EndTag || kind == Kind::EmptyTag;
}

// The markup at the "<" at `at`, complete within `text`; its kind is Less when
// there is none.
Token CommentAt(std::string_view text, std::size_t at) {
    // "--" may stand only at the comment's end.
    const std::size_t dashes = text.find("--", at + kCommentOpen.size());
    if (dashes == std::string_view::npos || At(text, dashes + 2) != '>')
        return {Kind::Less, at};
    return {Kind::Verbatim, at, dashes + kCommentClose.size() - at};
}

Token ProcessingInstructionAt(std::string_view text, std::size_t at) {
    const std::size_t target = at + kPiOpen.size();
    const std::size_t length = NameLength(text, target);
    // The target "xml" in any case is the XML declaration's, which stands only
    // at the start of a document.
    if (length == 0 || Lowercase(text.substr(target, length)) == "xml")
        return {Kind::Less, at};
    const std::size_t afterTarget = target + length;
    if (!text.substr(afterTarget).starts_with(kPiClose) && !IsSpace(At(text, afterTarget)))
        return {Kind::Less, at};
    const std::size_t close = text.find(kPiClose, afterTarget);
    if (close == std::string_view::npos)
        return {Kind::Less, at};
    return {Kind::Verbatim, at, close + kPiClose.size() - at};
}

Token CdataAt(std::string_view text, std::size_t at) {
    const std::size_t close = text.find(kCdataClose, at + kCdataOpen.size());
    if (close == std::string_view::npos)
        return {Kind::Less, at};
    return {Kind::Verbatim, at, close + kCdataClose.size() - at};
}

Token TagAt(std::string_view text, std::size_t at) {
    const Token none{Kind::Less, at};
    std::size_t end = at + 1;
    const bool endTag = At(text, end) == '/';
    if (endTag)
        ++end;
    const std::size_t nameLength = NameLength(text, end);
    if (nameLength == 0)
        return none;
    const std::string_view name = text.substr(end, nameLength);
    end = SkipSpace(text, end + nameLength);
    if (endTag)
        return At(text, end) == '>' ? Token{Kind::EndTag, at, end + 1 - at, name} : none;
    std::vector<std::string_view> attributes;
    for (bool spaced = end > at + 1 + nameLength;; spaced = true) {
        if (At(text, end) == '>')
            return {Kind::StartTag, at, end + 1 - at, name};
        if (At(text, end) == '/' && At(text, end + 1) == '>')
            return {Kind::EmptyTag, at, end + 2 - at, name};
        const std::size_t attributeLength = spaced ? NameLength(text, end) : 0;
        if (attributeLength == 0)
            return none;
        const std::string_view attribute = text.substr(end, attributeLength);
        // No WML element declares a namespace.
        if (attribute == "xmlns" ||
            std::find(attributes.begin(), attributes.end(), attribute) != attributes.end())
            return none;
        attributes.push_back(attribute);
        end = SkipSpace(text, end + attributeLength);
        if (At(text, end) != '=')
            return none;
        end = SkipSpace(text, end + 1);
        const char quote = At(text, end);
        if (quote != '"' && quote != '\'')
            return none;
        const std::size_t close = text.find(quote, end + 1);
        if (close == std::string_view::npos ||
            text.substr(end + 1, close - end - 1).find('<') != std::string_view::npos)
            return none;
        const std::size_t next = SkipSpace(text, close + 1);
        // Attributes are set apart by white space.
        if (next == close + 1 && At(text, next) != '>' && At(text, next) != '/')
            return none;
        end = next;
    }
}

Token MarkupAt(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    const Token markup = rest.starts_with(kCdataOpen)     ? CdataAt(text, at)
                         : rest.starts_with(kCommentOpen) ? CommentAt(text, at)
                         : rest.starts_with(kPiOpen)      ? ProcessingInstructionAt(text, at)
                                                          : TagAt(text, at);
    // A character XML forbids ends markup: it will stand as a space.
    if (markup.kind != Kind::Less && HoldsForbidden(text.substr(at, markup.length)))
        return {Kind::Less, at};
    return markup;
}

// Whether a piece other than plain text begins at `at`.
bool BeginsPiece(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c == '&' || c == '$' || c == '<' || c == '"' || c == '\t')
        return true;
    if (c == '>')
        return at >= 2 && text[at - 1] == ']' && text[at - 2] == ']';
    // Only a control character or the lead byte of U+FFFE or U+FFFF may be forbidden.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 || byte == 0xEF) && ForbiddenLength(text, at) > 0;
}

// The piece of `text` that begins at `at`.
Token TokenAt(std::string_view text, std::size_t at, Reading reading) {
    switch (text[at]) {
    case '&': {
        const std::size_t reference = reading == Reading::Uri ? 0 : ReferenceLength(text, at);
        return reference > 0 ? Token{Kind::Reference, at, reference} : Token{Kind::Ampersand, at};
    }
    case '$': {
        const std::size_t variable = reading == Reading::Uri ? 0 : VariableLength(text, at);
        return variable > 0 ? Token{Kind::Variable, at, variable} : Token{Kind::Dollar, at};
    }
    case '<':
        return reading == Reading::CardLine ? MarkupAt(text, at) : Token{Kind::Less, at};
    case '"':
        return {Kind::Quote, at};
    case '\t':
        return {Kind::Tab, at};
    default:
        break;
    }
    if (const std::size_t forbidden = ForbiddenLength(text, at); forbidden > 0)
        return {Kind::Forbidden, at, forbidden};
    if (BeginsPiece(text, at))
        return {Kind::CdataEnd, at};
    std::size_t end = at + 1;
    while (end < text.size() && !BeginsPiece(text, end))
        ++end;
    return {Kind::Plain, at, end - at};
}

// The pieces of `text`, in order.
std::vector<Token> Tokens(std::string_view text, Reading reading) {
    std::vector<Token> tokens;
    for (std::size_t at = 0; at < text.size(); at += tokens.back().length)
        tokens.push_back(TokenAt(text, at, reading));
    return tokens;
}

// Where a text stands, which decides how some of its pieces are written.
enum class Place {
    CardText,  // a card's paragraph, and the inside of a tag typed there
    Attribute, // an attribute value in double quotes
};

void AppendToken(std::string_view text, const Token& token, Place place, bool tagsAreMarkup,
                 Text& out);

// Writes `text`, in which no "<" begins markup.
void AppendText(std::string_view text, Reading reading, Place place, Text& out) {
    for (const Token& token : Tokens(text, reading))
        AppendToken(text, token, place, false, out);
}

void AppendToken(std::string_view text, const Token& token, Place place, bool tagsAreMarkup,
                 Text& out) {
    const std::string_view piece = text.substr(token.at, token.length);
    const bool attribute = place == Place::Attribute;
    switch (token.kind) {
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
        out.append(tagsAreMarkup && token.cardElement ? "<" : "&lt;");
        AppendText(piece.substr(1), Reading::Typed, Place::CardText, out);
        break;
    }
}

// Whether every end tag of an element WML allows in a card closes the innermost
// such element still open, and none is left open after the last line.
bool TagsBalance(const std::vector<std::vector<Token>>& lines) {
    std::vector<std::string_view> open;
    for (const std::vector<Token>& line : lines) {
        for (const Token& token : line) {
            if (!token.cardElement)
                continue;
            if (token.kind == Kind::StartTag) {
                open.push_back(token.name);
            } else if (token.kind == Kind::EndTag) {
                if (open.empty() || open.back() != token.name)
                    return false;
                open.pop_back();
            }
        }
    }
    return open.empty();
}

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

void AppendCardText(const std::vector<Text>& lines, std::string_view lineBreak, Text& out) {
    std::vector<std::vector<Token>> tokens;
    tokens.reserve(lines.size());
    for (const Text& line : lines)
        tokens.push_back(Tokens(line, Reading::CardLine));
    const bool tagsAreMarkup = TagsBalance(tokens);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        for (const Token& token : tokens[line])
            AppendToken(lines[line], token, Place::CardText, tagsAreMarkup, out);
        out.append(lineBreak);
    }
}

bool IsCardElement(std::string_view name) {
    return std::find(std::begin(kCardElements), std::end(kCardElements), name) !=
           std::end(kCardElements);
}

std::vector<WholePiece> WholePieces(std::string_view paragraph) {
    std::vector<WholePiece> pieces;
    for (const Token& token : Tokens(paragraph, Reading::CardLine)) {
        if (token.kind == Kind::Verbatim || IsTag(token.kind) || token.kind == Kind::Reference ||
            token.kind == Kind::Variable)
            pieces.push_back({token.at, token.at + token.length});
    }
    return pieces;
}

} // namespace leafcraft
