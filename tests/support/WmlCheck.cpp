#include "support/WmlCheck.h"

#include "page/Deck.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <stdexcept>

namespace leafcraft::test {

namespace {

constexpr char kWmlPublicId[] = "-//WAPFORUM//DTD WML 1.1//EN";

// Makes the tests' catalogue the only one libxml2 reads: loaded before libxml2
// first looks for one, it takes the place of the system's.
void Initialize() {
    static const bool ready = [] {
        if (xmlLoadCatalog(LEAFCRAFT_WML_CATALOG) != 0)
            throw std::runtime_error(std::string("cannot read ") + LEAFCRAFT_WML_CATALOG);
        xmlInitParser();
        xmlCatalogSetDefaults(XML_CATA_ALLOW_GLOBAL);
        return true;
    }();
    (void)ready;
}

void KeepFirstError(void* first, xmlErrorPtr error) {
    auto& message = *static_cast<std::string*>(first);
    if (message.empty() && error != nullptr && error->level >= XML_ERR_ERROR)
        message = std::string(error->message != nullptr ? error->message : "?") + " at line " +
                  std::to_string(error->line);
}

std::optional<std::string> Read(std::string_view deck, bool validate) {
    Initialize();
    std::string first;
    xmlSetStructuredErrorFunc(&first, KeepFirstError);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    const int options = XML_PARSE_NONET | XML_PARSE_DTDLOAD | (validate ? XML_PARSE_DTDVALID : 0);
    xmlDocPtr document = xmlCtxtReadMemory(context, deck.data(), static_cast<int>(deck.size()),
                                           nullptr, nullptr, options);
    // A namespace error (an undeclared prefix, a reserved namespace name) leaves
    // the well-formed flag set: a reader that knows namespaces refuses it all the same.
    bool passes = document != nullptr && context->wellFormed != 0 && context->nsWellFormed != 0 &&
                  (!validate || context->valid != 0);
    // The document type must have been read: without it nothing was validated.
    if (passes && validate &&
        (document->extSubset == nullptr || document->extSubset->elements == nullptr)) {
        passes = false;
        first = "the WML 1.1 document type was not found through the catalogue";
    }
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (passes)
        return std::nullopt;
    return first.empty() ? std::string("libxml2 refused the deck without a message") : first;
}

void AddChildren(const xmlElementContent* content, std::vector<std::string>& names) {
    if (content == nullptr)
        return;
    if (content->type == XML_ELEMENT_CONTENT_ELEMENT) {
        names.emplace_back(reinterpret_cast<const char*>(content->name));
        return;
    }
    AddChildren(content->c1, names);
    AddChildren(content->c2, names);
}

// Whether the content model asks for at least one element. libxml2 holds a
// choice or sequence as a tree of pairs, its occurrence on the outermost pair.
bool NeedsChild(const xmlElementContent* content) {
    if (content == nullptr || content->ocur == XML_ELEMENT_CONTENT_OPT ||
        content->ocur == XML_ELEMENT_CONTENT_MULT)
        return false;
    switch (content->type) {
    case XML_ELEMENT_CONTENT_ELEMENT:
        return true;
    case XML_ELEMENT_CONTENT_SEQ:
        return NeedsChild(content->c1) || NeedsChild(content->c2);
    case XML_ELEMENT_CONTENT_OR:
        return NeedsChild(content->c1) && NeedsChild(content->c2);
    default:
        return false;
    }
}

DeclaredAttribute::Type TypeOf(xmlAttributeType type) {
    switch (type) {
    case XML_ATTRIBUTE_CDATA:
        return DeclaredAttribute::Type::Cdata;
    case XML_ATTRIBUTE_ID:
        return DeclaredAttribute::Type::Id;
    case XML_ATTRIBUTE_NMTOKEN:
        return DeclaredAttribute::Type::Nmtoken;
    case XML_ATTRIBUTE_ENUMERATION:
        return DeclaredAttribute::Type::Enumeration;
    default:
        return DeclaredAttribute::Type::Other;
    }
}

} // namespace

std::optional<std::string> WmlWellFormednessError(std::string_view deck) {
    return Read(deck, false);
}

std::optional<std::string> WmlValidityError(std::string_view deck) { return Read(deck, true); }

const std::vector<DeclaredElement>& WmlDeclarations() {
    static const std::vector<DeclaredElement> declarations = [] {
        Initialize();
        xmlDtdPtr dtd = xmlParseDTD(reinterpret_cast<const xmlChar*>(kWmlPublicId),
                                    reinterpret_cast<const xmlChar*>(kDtdSystemId));
        if (dtd == nullptr)
            throw std::runtime_error(
                "the WML 1.1 document type was not found through the catalogue");
        std::vector<DeclaredElement> elements;
        for (xmlNodePtr node = dtd->children; node != nullptr; node = node->next) {
            if (node->type != XML_ELEMENT_DECL)
                continue;
            const auto* declaration = reinterpret_cast<const xmlElement*>(node);
            DeclaredElement element;
            element.name = reinterpret_cast<const char*>(declaration->name);
            element.empty = declaration->etype == XML_ELEMENT_TYPE_EMPTY;
            element.needsChild = NeedsChild(declaration->content);
            AddChildren(declaration->content, element.children);
            for (const xmlAttribute* attribute = declaration->attributes; attribute != nullptr;
                 attribute = attribute->nexth) {
                DeclaredAttribute declared;
                declared.name = reinterpret_cast<const char*>(attribute->name);
                if (attribute->prefix != nullptr)
                    declared.name =
                        reinterpret_cast<const char*>(attribute->prefix) + (":" + declared.name);
                declared.type = TypeOf(attribute->atype);
                declared.required = attribute->def == XML_ATTRIBUTE_REQUIRED;
                for (const xmlEnumeration* value = attribute->tree; value != nullptr;
                     value = value->next)
                    declared.values.emplace_back(reinterpret_cast<const char*>(value->name));
                element.attributes.push_back(std::move(declared));
            }
            elements.push_back(std::move(element));
        }
        xmlFreeDtd(dtd);
        return elements;
    }();
    return declarations;
}

} // namespace leafcraft::test
