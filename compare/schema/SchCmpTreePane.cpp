/*
 * Supplies what the schema tree pane shows and hands on for a node: images, cell texts, popup
 * state, names, an XML document and the context for an extension. The functions read the source
 * side (index 0) of the compare tree and leave its nodes unchanged. Only the image table keeps
 * state: it must be filled from the type list before its associations count. The XML is built by
 * recursion down the tree, while the extension context is gathered by climbing from the selected
 * node to its database.
 */
#include "compare/schema/SchCmpTreePane.h"

#include "compare/schema/SchCmpWizard.h"
#include "compare/schema/SchemaCompare.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

#include <pugixml.hpp>

namespace qv {

// Rebuilds the table from lines of the form Name,more|ImageType. "-Table,x|View" associates Table
// with the image of View; without a bar the name picks its own image.
void TSchCmpPaneImages::Fill(const std::wstring& objTypes) {
    assoc.clear();
    std::size_t pos = 0;
    while (pos <= objTypes.size()) {
        std::size_t end = objTypes.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = objTypes.size();
        std::wstring line = objTypes.substr(pos, end - pos);
        pos = end + 1;
        // Drops blank lines, among them the empty piece between CR and LF, and indented ones. The
        // blank test must come first, since line[0] is read after it.
        if (TrimStr(line).empty() || line[0] == L'\t' || line[0] == L' ') continue;
        std::wstring imageType;
        if (const std::size_t bar = line.find(L'|'); bar != std::wstring::npos) {
            imageType = TrimStr(line.substr(bar + 1));
            line = line.substr(0, bar);
        }
        if (const std::size_t comma = line.find(L','); comma != std::wstring::npos) line = line.substr(0, comma);
        line = TrimStr(line);
        if (line.rfind(L"-", 0) == 0 || line.rfind(L"^", 0) == 0) line = TrimStr(line.substr(1));
        if (line.empty()) continue;
        // The offset must stay the same as in ImageOf, or listed and unlisted types would use
        // different image ranges.
        assoc.push_back({line, SchCmpTypeIndex(imageType.empty() ? line : imageType) + 15});
    }
}

// The first association wins if a type is listed twice; an unlisted type falls back to its own
// index.
int TSchCmpPaneImages::ImageOf(const std::wstring& type) const {
    for (const auto& [name, image] : assoc)
        if (EqualText(name, type)) return image;
    return SchCmpTypeIndex(type) + 15;
}

std::wstring PaneCellText(const TSchCmpItem& item, int column) {
    return column == 0 ? CompactedBlanks(item.DisplayName(0)) : ResultAttributesText(item, 0);
}

bool PaneCellBold(const TSchCmpItem& item, const std::wstring& currentDb, const std::wstring& currentSchema) {
    return (EqualText(item.objType, L"database") && EqualText(item.DisplayName(0), currentDb)) ||
           (EqualText(item.objType, L"schema") && EqualText(item.DisplayName(0), currentSchema));
}

// Saving as XML needs no script engine, so it stays available when extensions cannot run. Folders
// offer creation only, and attributes or an empty selection offer nothing.
TSchCmpPanePopup PanePopup(const TSchCmpItem* s, bool extensionsRun) {
    TSchCmpPanePopup p;
    if (!extensionsRun) p.runNote = L"Run-time mode needs the script engine, which is not installed";
    if (!s || s->IsAttribute()) return p;
    p.create = extensionsRun;
    p.saveXml = !s->IsFolder();
    p.properties = p.saveXml && extensionsRun;
    return p;
}

// Only the version's dots are replaced: 14.2 becomes 14_2, while dots in the object's name stay.
std::wstring DebugFileName(const TSchCmpItem& item, TDbType kind, uint32_t srvVer) {
    std::wstring ver = VerToStr(srvVer);
    for (wchar_t& c : ver)
        if (c == L'.') c = L'_';
    return item.objName + L"_" + item.objType + L"_" + DbTypeName(kind) + L"_" + ver + L".dbg";
}

// Joins the delimited names of the connection context and the item. For table t in schema s of
// database d, with rootLevel 2, two-part naming starts at level 2 and gives s.t, other kinds
// d.s.t.
std::wstring PaneQualifiedName(const TSchemaCompare& cmp, const TSchCmpItem& item, TDbType kind) {
    std::wstring out;
    const int lowest = IsTwoPartNaming(kind) ? 2 : 1;
    for (int lv = lowest; lv <= cmp.rootLevel && lv < 5; ++lv) {
        const PCacheObject o = cmp.objInfo[0].ad.pobj[lv];
        if (o) out += DelimName(o->name(), kind) + L".";
    }
    std::vector<std::wstring> names = item.GetObjNames(0);
    // The item's names run innermost first, so they are written backwards, with no dot after the
    // last.
    for (auto n = names.rbegin(); n != names.rend(); ++n)
        out += DelimName(*n, kind) + (n + 1 == names.rend() ? L"" : L".");
    return out;
}

namespace {

// Tells the parts that describe a schema or database itself from the objects it holds. Folders are
// matched by name, other nodes by type.
bool ContainerPart(const TSchCmpItem& c) {
    static const wchar_t* const kTypes[] = {L"Attribute",         L"Comment",           L"Permission",
                                            L"Schema Permission", L"Global Permission", L"Variable"};
    static const wchar_t* const kFolders[] = {L"Comments", L"Permissions", L"Schema Permissions", L"Global Permissions",
                                              L"Variables"};
    if (c.IsFolder()) {
        for (const wchar_t* f : kFolders)
            if (EqualText(c.objName, f)) return true;
        return false;
    }
    for (const wchar_t* t : kTypes)
        if (EqualText(c.objType, t)) return true;
    return false;
}

// The filter is applied to children only, so the starting item is always written, and onlyParts is
// passed on to every depth.
void AddItem(pugi::xml_node parent, const TSchCmpItem& item, bool onlyParts) {
    pugi::xml_node n = parent.append_child("item");
    n.append_attribute("name") = EncodeUtf8(item.objName).c_str();
    n.append_attribute("type") = EncodeUtf8(item.objType).c_str();
    n.append_attribute("value") = EncodeUtf8(item.value[0]).c_str();
    // Writes the DDL only if it was loaded before; nothing is fetched here.
    if (item.DDLLoaded == 1) n.append_attribute("ddl") = EncodeUtf8(item.DDL[0]).c_str();
    for (const auto& c : item.items)
        if (!onlyParts || ContainerPart(*c)) AddItem(n, *c, onlyParts);
}

} // namespace

std::string PaneDocument(const TSchCmpItem& item, TDbType kind, uint32_t srvVer, bool dbg, const std::wstring& objName,
                         const std::wstring& conn) {
    pugi::xml_document doc;
    // A schema or database is written without its objects, which would otherwise put its whole
    // contents into the document.
    const bool onlyParts = EqualText(item.objType, L"schema") || EqualText(item.objType, L"database");
    AddItem(doc, item, onlyParts);
    pugi::xml_node root = doc.first_child();
    root.append_attribute("dbtype") = EncodeUtf8(DbTypeName(kind)).c_str();
    root.append_attribute("srvver") = EncodeUtf8(VerToStr(srvVer)).c_str();
    if (dbg) {
        pugi::xml_node d = root.append_child("dbg");
        d.append_attribute("objname") = EncodeUtf8(objName).c_str();
        d.append_attribute("conn") = EncodeUtf8(conn).c_str();
    }
    // pugixml may deliver the document in several chunks, so each is appended.
    struct TWriter : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    doc.save(w, "  ", pugi::format_default, pugi::encoding_utf8);
    return w.out;
}

// Works out which database, schema and object an extension should run for. ok is set only at the
// end, so a caller has to check it before using the names.
TSchCmpExtContext PaneExtContext(const TSchCmpItem* selected, bool create) {
    TSchCmpExtContext x;
    const TSchCmpItem* node = selected;
    if (!node) return x;
    if (node->IsFolder()) {
        // An empty folder gives no type to create. The folder itself is no object, so the context
        // starts at its parent.
        if (!node->items.empty()) x.createTypes.push_back(node->items.front()->objType);
        node = node->parent;
    } else if (node->IsAttribute()) {
        node = node->parent;
    }
    (void)create;
    int objects = 0;
    bool kindFound = false;
    for (const TSchCmpItem* n = node; n; n = n->parent) {
        if (n->IsFolder() || n->IsAttribute()) continue;
        if (EqualText(n->objType, L"Database")) {
            x.database = n->DisplayName(0);
            break;
        }
        if (EqualText(n->objType, L"Schema")) {
            x.schema = n->DisplayName(0);
        } else if (n->parent || !n->objType.empty()) {
            if (EqualText(n->objType, L"Server")) break;
            // The climb meets the innermost object first: for column c of table t, subObject is c
            // and object is t.
            if (objects == 0)
                x.subObject = n->DisplayName(0);
            else if (objects == 1)
                x.object = n->DisplayName(0);
            else
                return x; // a third object level: nothing to run
            ++objects;
        }
        // Kind and ID come from the same node, the first on the way up whose type is known. An ID
        // with characters other than digits and minus counts as 0.
        if (!kindFound) {
            for (int k = otServer; k <= otLast; ++k)
                if (EqualText(ObjTypeName(static_cast<TObjType>(k)), n->objType)) {
                    x.kind = static_cast<TObjType>(k);
                    kindFound = true;
                    const std::wstring id = TrimStr(n->AttrValue(L"ObjectID", 0));
                    x.objectId = !id.empty() && id.find_first_not_of(L"-0123456789") == std::wstring::npos
                                     ? static_cast<int>(std::wcstol(id.c_str(), nullptr, 10))
                                     : 0;
                    break;
                }
        }
    }
    // A lone object fills both places: with table t selected, object and subObject are both t.
    if (objects == 1) x.object = x.subObject;
    x.ok = true;
    return x;
}

} // namespace qv
