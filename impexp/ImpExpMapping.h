// What the import, export and transfer window decides, as values: the column layouts of its two
// mapping grids, the data structure of a loaded XML or JSON file (one node per path, counting
// its occurrences), import tables made from its nodes with their master-detail keys, the cell
// texts of both grids and what an edit of one changes, the problems and the warning line, the
// record conditions of nested export tables, the transfer scope, the columns the server fills
// itself, and the scheduled job's text. The window (win/ImportXmlForm) only carries these out.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datatools/BindTypes.h"
#include "foundation/Kinds.h"

namespace qv {

class TdgColumn;
class TdgProject;
class TdgTable;

// The window's kind.
enum TImpExpKind : uint8_t { ieImport, ieExport, ieTransferData };

// One column of a grid layout: caption, value code (what it shows), editor style, width.
// Styles: -2, -1 read-only; 0 text; 1 text with "..."; 2 pick list; 3 Y/N check box toggled by a
// click; 4 the check box read-only; 5 text applied as a number.
struct TGridColDesc {
    std::wstring txt;
    uint8_t val;
    int style;
    int width;
};
// The process-wide table of the ten layouts (0 import tables, 1 export tables, 2 flat export
// tables, 3 import columns of a new table, 4 of an existing one, 5 export columns, 6 flat
// export columns, 7 transfer tables, 8 transfer columns of an existing destination, 9 of a new
// one). The window writes moved columns and widths back, so later windows start with them.
std::vector<TGridColDesc>& MappingLayouts();
int LayoutFirst(int layout);
int LayoutCount(int layout);
inline TGridColDesc& LayoutCol(int layout, int col) { return MappingLayouts()[size_t(LayoutFirst(layout) + col)]; }
// A moved grid column: its descriptor taken out of the layout's run and put in at `to`.
void MoveLayoutColumn(int layout, int from, int to);
// Which layouts the grids show now (flat: "Flat Export" is checked).
int TableLayoutOf(TImpExpKind kind, bool flat);
int ColumnLayoutOf(TImpExpKind kind, bool flat, const TdgTable* current);
bool StyleEditable(int style); // text, text with "...", pick list, check box, number
bool StyleIsCheck(int style);

// The pick lists: the actions ("Drop and Create" only for a transfer) and the keys.
std::vector<std::wstring> ActionItems(bool transfer);
std::vector<std::wstring> KeyItems();
std::wstring ActionText(const TdgTable& t);
// The "Master Table" list: every other table whose path is a prefix of the table's path.
std::vector<std::wstring> MasterItems(const TdgProject& p, const TdgTable& t);

// The catalogue's data-type class of a bind type: odtStr for texts, odtNum for numbers, odtDate
// for timestamps, odtRaw for anything else (it picks the column's picture).
TObjType BindTypeImage(TBindType bt);

// ---- the data structure of a loaded file -----------------------------------------------------
enum TDataNodeKind : uint8_t { dnElement, dnAttribute, dnValue };
struct TDataNode {
    TDataNodeKind kind = dnElement;
    std::wstring text;
    int count = 0; // elements: how often the path occurs in the file
    bool cut = false;
    TDataNode* parent = nullptr;
    std::vector<std::unique_ptr<TDataNode>> children;
    TDataNode* Add(TDataNodeKind k, const std::wstring& t);
    TDataNode* Child(TDataNodeKind k, const std::wstring& t) const; // exact text
};
struct TDataStructure {
    std::unique_ptr<TDataNode> root;
    bool own = false; // written by this system (its "generator" attribute)
    int dbType = -1;  // the own file's database kind, -1 when not given
    bool json = false;
};
// The structure of an XML or JSON text: sibling elements of one name are one node, a value node
// ("<value>", the element's text) comes first, then the attributes; "qv_metadata" is left out.
// JSON: members with plain values are attributes, objects elements, and every object of an
// array one occurrence of the array's member (so json_agg's arrays of objects are rows); a root
// object of one member shows that member on top, else the root has an empty name. Throws
// std::runtime_error with the reason for a text that is not well-formed, declares a document
// type, or is not a JSON object or array.
TDataStructure LoadDataStructure(const std::string& bytes, bool json);
// The texts from the root down joined by "/"; with cut, cut nodes and what is above them left out.
std::wstring NodePath(const TDataNode& n, bool cut);
// The node of a path (segments compared without case), or null.
TDataNode* FindNodeByPath(TDataNode* root, const std::wstring& path);

// ---- import tables from nodes ------------------------------------------------------------------
// A new table at the element's path (null when that path is a table already): its rows the
// node's count, its destination the node's text, its columns the node's attributes, value and
// elements holding only a value; nested below the deepest table on its path (SetMasterTable).
TdgTable* AddTableFromNode(TdgProject& p, const TDataNode& node);
void AddColumnsFromNode(TdgTable& t, const TDataNode& node);
TdgColumn* AddColumnFromNode(TdgTable& t, const TDataNode* node);
// Sets or clears the master; a master gets a "P" key column <master>ID when it has none, the
// detail its "F" column of that name; a detail without master loses its "F" column.
void SetMasterTable(TdgTable& t, TdgTable* master);
// Tables whose master no longer lies above them lose it (after a path was renamed).
void RecheckMasters(TdgProject& p);

// ---- cells ---------------------------------------------------------------------------------
// The text of a cell by value code (below 10 the table's, from 10 the column's).
std::wstring CellText(TImpExpKind kind, const TdgTable& t, const TdgColumn* c, int code, TDbType dbType);
// What an edit changes; returns true when the project changed. Codes needing the catalogue (2,
// 12 and 17 on existing tables, 0 of a transfer) are the window's; here they change the field.
bool ApplyCellText(TImpExpKind kind, TdgProject& p, TdgTable& t, TdgColumn* c, int code, const std::wstring& text);

// ---- checks --------------------------------------------------------------------------------
std::wstring TableProblem(TImpExpKind kind, const TdgProject& p, int index);
bool AllColumnsMapped(TImpExpKind kind, const TdgTable& t);
std::wstring WarningLine(TImpExpKind kind, const TdgProject& p);
// Export: the paths of nested tables without a condition, and the question about them ("" for none).
std::vector<std::wstring> NestedWithoutCondition(const TdgProject& p);
std::wstring NestedQuestion(const std::vector<std::wstring>& paths);
// A column the destination fills itself (identity, generated, rowversion, serial): left out of
// an import or transfer. properties is the catalogue's code ("A", "D", "L") when known.
bool ServerFilledColumn(TDbType dst, const std::wstring& type, wchar_t properties);

// ---- export conditions -------------------------------------------------------------------------
struct TJoinSuggestion {
    std::wstring column, refTable, refColumn;
};
// The record condition of a nested export table: from its foreign keys to tables above it, else
// from the column names it shares with them. Terms: "a=b", then "(a=b) AND (c=d)".
std::wstring BuildConditionText(const TdgProject& p, const TdgTable& t, const std::vector<TJoinSuggestion>& joins);
// A condition is stored on one line: each line break of the editor becomes two blanks.
std::wstring ConditionToLine(const std::wstring& text);
std::wstring ConditionFromLine(const std::wstring& line);
// Renames the tables at old (and below it) to new + the rest of their names.
void RenameTablePaths(TdgProject& p, const std::wstring& oldPath, const std::wstring& newPath);

// ---- transfer scope and jobs -------------------------------------------------------------------
int ScopeFromText(const std::wstring& text); // "Sample 1,000 rows" 1000, "All rows" 0
std::wstring ScopeText(int scope);           // the reverse
// The scheduled job: "td=..." with both connections, or "xmlimp="/"xmlexp=" project;data and conn.
std::wstring ImpExpJobText(TImpExpKind kind, const std::wstring& projectFile, const std::wstring& dataFile,
                           const std::wstring& conn, const std::wstring& srcConn);
// The window's project files per kind.
struct TImpExpFiles {
    const wchar_t *ext, *openTitle, *saveTitle, *target, *filter;
};
const TImpExpFiles& ImpExpFilesOf(TImpExpKind kind);
std::wstring ImpExpTitle(TImpExpKind kind);

} // namespace qv
