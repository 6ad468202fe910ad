#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leafcraft::test {

// Read a deck with libxml2, a second real XML parser beside Qt's. The WML 1.1
// document type the deck names is found through the XML catalogue in the file
// LEAFCRAFT_WML_CATALOG, which the test program is built with and which names
// the copy of the whole WML 1.1 document type among the page tests' fixtures;
// nothing is read from the network. Each is empty when the deck passes;
// otherwise libxml2's first complaint with its line.

// Whether the deck is well-formed XML, namespaces included.
std::optional<std::string> WmlWellFormednessError(std::string_view deck);

// Whether the deck is well-formed and valid against WML 1.1's document type.
std::optional<std::string> WmlValidityError(std::string_view deck);

// The declarations of that document type, as libxml2 reads them.
struct DeclaredAttribute {
    std::string name;
    enum class Type { Cdata, Id, Nmtoken, Enumeration, Other } type = Type::Other;
    bool required = false;
    std::vector<std::string> values; // of an enumeration
};
struct DeclaredElement {
    std::string name;
    bool empty = false;                // declared EMPTY
    bool needsChild = false;           // its content model takes no less than one element
    std::vector<std::string> children; // every element name its content model holds
    std::vector<DeclaredAttribute> attributes;
};
const std::vector<DeclaredElement>& WmlDeclarations();

} // namespace leafcraft::test
