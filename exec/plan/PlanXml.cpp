// Parsing plan XML and the XML plan loaders.
#include "exec/plan/PlanXml.h"

#include <exception>

#include <pugixml.hpp>

#include "exec/plan/PlanNode.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"

namespace qv {

void LoadXmlPlan(TepNode& root, TDbType dbType, const std::wstring& txt) {
    void (*loader)(TepNode&, const pugi::xml_node&) = nullptr;
    switch (dbType) {
    case dbSqlServer: loader = LoadFromSQLSrvXML; break;
    case dbSybASE: loader = LoadFromSybASEXML; break;
    case dbSybASA: loader = LoadFromSybASAXML; break;
    case dbTeradata: loader = LoadFromTeradataXML; break;
    default: return;
    }
    try {
        // Handed over as UTF-8 whatever the document declares: the text is already decoded.
        // parse_default skips a DOCTYPE without reading it and expands only the predefined
        // entities and character references.
        const std::string utf8 = EncodeUtf8(txt);
        pugi::xml_document doc;
        const pugi::xml_parse_result res =
            doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!res) return;
        const pugi::xml_node top = doc.document_element();
        if (!top) return;
        loader(root, top);
    } catch (const std::exception& e) {
        // A malformed plan keeps what was read of it; the user sees the partial tree.
        LogWrite(L"Execution plan XML not loaded: " + ExceptionText(e));
    }
}

void LoadFromSQLSrvXML(TepNode& root, const pugi::xml_node& doc) {
    (void)root;
    (void)doc;
}

void LoadFromSybASEXML(TepNode& root, const pugi::xml_node& doc) {
    (void)root;
    (void)doc;
}

void LoadFromSybASAXML(TepNode& root, const pugi::xml_node& doc) {
    (void)root;
    (void)doc;
}

void LoadFromTeradataXML(TepNode& root, const pugi::xml_node& doc) {
    (void)root;
    (void)doc;
}

} // namespace qv
