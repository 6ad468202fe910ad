#include "page/WmlElements.h"

#include <algorithm>

namespace leafcraft::wml {

namespace {

// The rules below are those of the WML 1.1 document type, entity by entity:
//   %emph;   em | strong | b | i | u | big | small
//   %flow;   #PCDATA | %emph; | br | img | anchor | a | table
//   %fields; %flow; | input | select | fieldset
//   %task;   go | prev | noop | refresh
//   %coreattrs; id ID, class CDATA
// and %vdata;, %HREF; and %length; are CDATA, %number; is NMTOKEN, %boolean;
// is (true|false). Every element also declares "xml:lang" (NMTOKEN), left out
// here: a typed tag with a prefixed attribute name is never markup.

constexpr std::string_view kFlow[] = {"em",    "strong", "b",   "i",      "u", "big",
                                      "small", "br",     "img", "anchor", "a", "table"};
constexpr std::string_view kFieldsAndDo[] = {"em",    "strong", "b",        "i",      "u", "big",
                                             "small", "br",     "img",      "anchor", "a", "table",
                                             "input", "select", "fieldset", "do"};
constexpr std::string_view kTask[] = {"go", "prev", "noop", "refresh"};
constexpr std::string_view kAnchorChildren[] = {"br", "img", "go", "prev", "refresh"};
constexpr std::string_view kLinkChildren[] = {"br", "img"};
constexpr std::string_view kTableChildren[] = {"tr"};
constexpr std::string_view kRowChildren[] = {"td"};
constexpr std::string_view kCellChildren[] = {"em",    "strong", "b",   "i",      "u", "big",
                                              "small", "br",     "img", "anchor", "a"};
constexpr std::string_view kOptions[] = {"optgroup", "option"};
constexpr std::string_view kOptionChildren[] = {"onevent"};
constexpr std::string_view kGoChildren[] = {"postfield", "setvar"};
constexpr std::string_view kSetvar[] = {"setvar"};

constexpr std::string_view kBoolean[] = {"true", "false"};
constexpr std::string_view kImageAlign[] = {"top", "middle", "bottom"};
constexpr std::string_view kInputType[] = {"text", "password"};
constexpr std::string_view kMethod[] = {"post", "get"};

constexpr AttributeRule Cdata(std::string_view name, bool required = false) {
    return {name, AttributeType::Cdata, required};
}
constexpr AttributeRule Nmtoken(std::string_view name, bool required = false) {
    return {name, AttributeType::Nmtoken, required};
}
constexpr AttributeRule OneOf(std::string_view name, std::span<const std::string_view> values) {
    return {name, AttributeType::Enumeration, false, values};
}
constexpr bool kRequired = true;

constexpr AttributeRule kId = {"id", AttributeType::Id};
constexpr AttributeRule kClass = Cdata("class");

constexpr AttributeRule kCoreOnly[] = {kId, kClass};
constexpr AttributeRule kImg[] = {Cdata("alt", kRequired),
                                  Cdata("src", kRequired),
                                  Cdata("localsrc"),
                                  Cdata("vspace"),
                                  Cdata("hspace"),
                                  OneOf("align", kImageAlign),
                                  Cdata("height"),
                                  Cdata("width"),
                                  kId,
                                  kClass};
constexpr AttributeRule kTitled[] = {Cdata("title"), kId, kClass};
constexpr AttributeRule kA[] = {Cdata("href", kRequired), Cdata("title"), kId, kClass};
constexpr AttributeRule kTable[] = {Cdata("title"), Cdata("align"), Nmtoken("columns", kRequired),
                                    kId, kClass};
constexpr AttributeRule kInput[] = {Nmtoken("name", kRequired),
                                    OneOf("type", kInputType),
                                    Cdata("value"),
                                    Cdata("format"),
                                    OneOf("emptyok", kBoolean),
                                    Nmtoken("size"),
                                    Nmtoken("maxlength"),
                                    Nmtoken("tabindex"),
                                    Cdata("title"),
                                    kId,
                                    kClass};
constexpr AttributeRule kSelect[] = {Cdata("title"),
                                     Nmtoken("name"),
                                     Cdata("value"),
                                     Nmtoken("iname"),
                                     Cdata("ivalue"),
                                     OneOf("multiple", kBoolean),
                                     Nmtoken("tabindex"),
                                     kId,
                                     kClass};
constexpr AttributeRule kOption[] = {Cdata("value"), Cdata("title"), Cdata("onpick"), kId, kClass};
constexpr AttributeRule kDo[] = {Cdata("type", kRequired),
                                 Cdata("label"),
                                 Nmtoken("name"),
                                 OneOf("optional", kBoolean),
                                 kId,
                                 kClass};
constexpr AttributeRule kOnevent[] = {Cdata("type", kRequired), kId, kClass};
constexpr AttributeRule kGo[] = {Cdata("href", kRequired),
                                 OneOf("sendreferer", kBoolean),
                                 OneOf("method", kMethod),
                                 Cdata("accept-charset"),
                                 kId,
                                 kClass};
constexpr AttributeRule kNameValue[] = {Cdata("name", kRequired), Cdata("value", kRequired), kId,
                                        kClass};

constexpr ElementRule Mixed(std::string_view name, std::span<const std::string_view> children,
                            std::span<const AttributeRule> attributes) {
    return {name, Content::Mixed, Occurrence::ZeroOrMore, children, attributes};
}
constexpr ElementRule Elements(std::string_view name, Occurrence occurrence,
                               std::span<const std::string_view> children,
                               std::span<const AttributeRule> attributes) {
    return {name, Content::Elements, occurrence, children, attributes};
}
constexpr ElementRule Empty(std::string_view name, std::span<const AttributeRule> attributes) {
    return {name, Content::Empty, Occurrence::ZeroOrMore, {}, attributes};
}

// p's own attributes are the program's: a typed "p" is never markup.
constexpr ElementRule kParagraph = Mixed("p", kFieldsAndDo, {});

constexpr ElementRule kElements[] = {
    Mixed("em", kFlow, kCoreOnly),
    Mixed("strong", kFlow, kCoreOnly),
    Mixed("b", kFlow, kCoreOnly),
    Mixed("i", kFlow, kCoreOnly),
    Mixed("u", kFlow, kCoreOnly),
    Mixed("big", kFlow, kCoreOnly),
    Mixed("small", kFlow, kCoreOnly),
    Empty("br", kCoreOnly),
    Empty("img", kImg),
    Mixed("anchor", kAnchorChildren, kTitled),
    Mixed("a", kLinkChildren, kA),
    Elements("table", Occurrence::OneOrMore, kTableChildren, kTable),
    Elements("tr", Occurrence::OneOrMore, kRowChildren, kCoreOnly),
    Mixed("td", kCellChildren, kCoreOnly),
    Empty("input", kInput),
    Elements("select", Occurrence::OneOrMore, kOptions, kSelect),
    Elements("optgroup", Occurrence::OneOrMore, kOptions, kTitled),
    Mixed("option", kOptionChildren, kOption),
    Mixed("fieldset", kFieldsAndDo, kTitled),
    Elements("do", Occurrence::One, kTask, kDo),
    Elements("onevent", Occurrence::One, kTask, kOnevent),
    Elements("go", Occurrence::ZeroOrMore, kGoChildren, kGo),
    Elements("prev", Occurrence::ZeroOrMore, kSetvar, kCoreOnly),
    Elements("refresh", Occurrence::ZeroOrMore, kSetvar, kCoreOnly),
    Empty("noop", kCoreOnly),
    Empty("postfield", kNameValue),
    Empty("setvar", kNameValue),
};

constexpr ContentState kSomeChild = 1;

} // namespace

const ElementRule& Paragraph() { return kParagraph; }

const ElementRule* FindElement(std::string_view name) {
    for (const ElementRule& element : kElements)
        if (element.name == name)
            return &element;
    return nullptr;
}

std::optional<ContentState> AfterChild(const ElementRule& element, ContentState state,
                                       std::string_view child) {
    if (std::find(element.children.begin(), element.children.end(), child) ==
        element.children.end())
        return std::nullopt;
    if (element.occurrence == Occurrence::One && state != kNoChildYet)
        return std::nullopt;
    return kSomeChild;
}

bool MayEnd(const ElementRule& element, ContentState state) {
    return element.occurrence == Occurrence::ZeroOrMore || state == kSomeChild;
}

bool TakesLineBreaks(const ElementRule& element) {
    return element.content == Content::Mixed &&
           std::find(element.children.begin(), element.children.end(), "br") !=
               element.children.end();
}

const AttributeRule* FindAttribute(const ElementRule& element, std::string_view name) {
    for (const AttributeRule& attribute : element.attributes)
        if (attribute.name == name)
            return &attribute;
    return nullptr;
}

} // namespace leafcraft::wml
