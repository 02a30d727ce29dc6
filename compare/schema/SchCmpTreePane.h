// The decisions of the schema-compare object tree pane (command 61083) without windows: the
// images of its types, the cells of its rows, its popup, the debug file (".dbg") of a node and
// the context an object-management extension runs in. win/SchCmpTreePan shows the pane.
//
//   <item name=".." type=".." value=".." ddl=".." dbtype="PostgreSQL" srvver="15">
//     <item name=".." type=".." value=".."/> ...
//     <dbg objname="&quot;db&quot;.&quot;s&quot;.&quot;t&quot;" conn="..."/>
//   </item>
//
// The document without its "dbg" element is what an extension receives as its input data.
#pragma once
#include <string>
#include <vector>

#include "compare/schema/SchCmpUnit.h"
#include "foundation/Kinds.h"

namespace qv {

class TSchemaCompare;

// Type name -> image index, from a rule set's type lines (the type after "|" gives the image).
struct TSchCmpPaneImages {
    std::vector<std::pair<std::wstring, int>> assoc;
    void Fill(const std::wstring& objTypes);
    int ImageOf(const std::wstring& type) const; // 14 for an unknown type
};

// Column 0 the name, 1 the value (or the attributes); runs of blanks compacted.
std::wstring PaneCellText(const TSchCmpItem& item, int column);
// Bold for the database and schema the connection works in.
bool PaneCellBold(const TSchCmpItem& item, const std::wstring& currentDb, const std::wstring& currentSchema);

// The popup's entries: the two run-time mode entries are offered only while extensions can run;
// otherwise they are disabled and runNote says why.
struct TSchCmpPanePopup {
    bool saveXml = false, properties = false, create = false;
    std::wstring runNote;
};
TSchCmpPanePopup PanePopup(const TSchCmpItem* selected, bool extensionsRun);

// The file name "Save XML" suggests: name_type_kind_version.dbg (version dots as "_").
std::wstring DebugFileName(const TSchCmpItem& item, TDbType kind, uint32_t srvVer);

// The qualified name of a node: context levels rootLevel..1 (2 for kinds without database
// level), then the node's non-folder ancestors, each quoted for the kind.
std::wstring PaneQualifiedName(const TSchemaCompare& cmp, const TSchCmpItem& item, TDbType kind);

// The node's document (UTF-8 XML): its item, its descendants (a schema or database only its
// attributes, comments, permissions and variables), dbtype and srvver on the root; with dbg the
// "dbg" element last.
std::string PaneDocument(const TSchCmpItem& item, TDbType kind, uint32_t srvVer, bool dbg = false,
                         const std::wstring& objName = L"", const std::wstring& conn = L"");

// The context an extension runs in for a node: the four names and the object's kind and id.
struct TSchCmpExtContext {
    std::wstring database, schema, object, subObject;
    TObjType kind = otNone;
    int objectId = 0;
    std::vector<std::wstring> createTypes; // create mode on a folder: the type of its children
    bool ok = false;                       // false: a third object level (no action)
};
TSchCmpExtContext PaneExtContext(const TSchCmpItem* selected, bool create);

} // namespace qv
