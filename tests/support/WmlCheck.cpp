#include "support/WmlCheck.h"

#include "page/Deck.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace leafcraft::test {

namespace {

const std::string& DtdText() {
    static const std::string text = [] {
        std::ifstream in(LEAFCRAFT_WML_DTD, std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + LEAFCRAFT_WML_DTD);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return text;
}

// Serves the document type for the WML 1.1 system identifier and nothing else:
// no test reaches the network or the file system for an entity.
xmlParserInputPtr LoadEntity(const char* url, const char*, xmlParserCtxtPtr context) {
    if (url == nullptr || std::string_view(url) != kDtdSystemId)
        return nullptr;
    return xmlNewStringInputStream(context, reinterpret_cast<const xmlChar*>(DtdText().c_str()));
}

void KeepFirstError(void* first, xmlErrorPtr error) {
    auto& message = *static_cast<std::string*>(first);
    if (message.empty() && error != nullptr && error->level >= XML_ERR_ERROR)
        message = std::string(error->message != nullptr ? error->message : "?") + " at line " +
                  std::to_string(error->line);
}

std::optional<std::string> Read(std::string_view deck, bool validate) {
    static const bool ready = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(LoadEntity);
        return true;
    }();
    (void)ready;
    std::string first;
    xmlSetStructuredErrorFunc(&first, KeepFirstError);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    const int options = XML_PARSE_DTDLOAD | (validate ? XML_PARSE_DTDVALID : 0);
    xmlDocPtr document = xmlCtxtReadMemory(context, deck.data(), static_cast<int>(deck.size()),
                                           nullptr, nullptr, options);
    // A namespace error (an undeclared prefix, a reserved namespace name) leaves
    // the well-formed flag set: a reader that knows namespaces refuses it all the same.
    const bool passes = document != nullptr && context->wellFormed != 0 &&
                        context->nsWellFormed != 0 && (!validate || context->valid != 0);
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (passes)
        return std::nullopt;
    return first.empty() ? std::string("libxml2 refused the deck without a message") : first;
}

} // namespace

std::optional<std::string> WmlWellFormednessError(std::string_view deck) {
    return Read(deck, false);
}

std::optional<std::string> WmlValidityError(std::string_view deck) { return Read(deck, true); }

} // namespace leafcraft::test
