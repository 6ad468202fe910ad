#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace leafcraft::test {

// Read a deck with libxml2, a second real XML parser beside Qt's. The WML 1.1
// document type the deck names is not fetched: the document type in the file
// LEAFCRAFT_WML_DTD, which the test program is built with, stands for it and
// defines WML's entities. Each is empty when the deck passes; otherwise
// libxml2's first complaint with its line.

// Whether the deck is well-formed XML, namespaces included.
std::optional<std::string> WmlWellFormednessError(std::string_view deck);

// Whether the deck is well-formed and valid against that document type.
std::optional<std::string> WmlValidityError(std::string_view deck);

} // namespace leafcraft::test
