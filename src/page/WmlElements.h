#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace leafcraft::wml {

// The elements that WML 1.1 allows in a card's text paragraph ("p"), and inside
// those, as the WML 1.1 document type declares them: each with its content
// model and its attribute list. The markup typed in a card is kept only where
// these rules leave the deck valid (see Escaping.h).
//
// Every content model of these elements is a choice of element names, taken
// once, any number of times or at least once, with or without text between
// them (XML's mixed content, which takes any number of each), or EMPTY. So
// each is a small automaton over its children with two states: no child yet,
// and at least one.

enum class Content : std::uint8_t {
    Empty,    // nothing at all between its tags
    Mixed,    // text and the allowed elements, in any number and order
    Elements, // only the allowed elements, and white space between them
};

enum class Occurrence : std::uint8_t {
    One,        // exactly one of the allowed elements
    ZeroOrMore, // any number
    OneOrMore,  // at least one
};

enum class AttributeType : std::uint8_t {
    Cdata,       // any text
    Id,          // a name, unique in the deck
    Nmtoken,     // one name token
    Enumeration, // one of the listed words
};

struct AttributeRule {
    std::string_view name;
    AttributeType type = AttributeType::Cdata;
    bool required = false;
    std::span<const std::string_view> values = {}; // of an enumeration
};

struct ElementRule {
    std::string_view name;
    Content content = Content::Empty;
    Occurrence occurrence = Occurrence::ZeroOrMore;
    std::span<const std::string_view> children = {};
    std::span<const AttributeRule> attributes = {};
};

// A state of an element's content automaton.
using ContentState = std::uint8_t;
inline constexpr ContentState kNoChildYet = 0;

// The rule of the card's text paragraph, which holds the card's lines.
const ElementRule& Paragraph();

// The rule of an element allowed in the paragraph or inside one of those, or
// null for any other name. Names are matched exactly: WML's are lower case.
const ElementRule* FindElement(std::string_view name);

// The state after a child element `child` in state `state`, or none when the
// content model does not allow it there.
std::optional<ContentState> AfterChild(const ElementRule& element, ContentState state,
                                       std::string_view child);

// Whether the element's content may end in `state`.
bool MayEnd(const ElementRule& element, ContentState state);

// Whether text may stand in the element and a "br" beside it, wherever.
bool TakesLineBreaks(const ElementRule& element);

// The declaration of the element's attribute `name`, or null when its list
// declares none of that name.
const AttributeRule* FindAttribute(const ElementRule& element, std::string_view name);

} // namespace leafcraft::wml
