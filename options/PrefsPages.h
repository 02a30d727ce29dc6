// The pages of the options dialog as plain operations: which rows each page's property grid
// shows (the row descriptors, the groups that open in place, the fixed lists with the numbers
// they store), and each page's load of one preference into its rows and store of the rows back.
// Values travel only when the shown item changes: loaded when an item is shown, stored when it
// is left. The dialog window shows these rows (ui/vcl/win/PropGrid.h) and the memo below them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <functional>
#include <memory>
#include <optional>

#include "db/OraHomes.h"
#include "ui/vcl/PropGrid.h"

namespace qv {

class TPref;
class TPrefGroup;
class TPrefsRoot;
class TOptionsPref;
class TAssistPref;
class TConnectPref;
class TConnectGrPref;
struct TKeysPref;

// The group's kids in order (a copy of the pointers: the loop may change the group).
std::vector<TPref*> KidsOf(const TPrefGroup& g);

// Page ids of the dialog (the sheets' first pages and their categories).
enum TPrefsPage : int {
    pgTargets = 1,
    pgAssists = 2,
    pgQueries = 3,
    pgConns = 4,
    pgCommon = 5,
    pgFormats = 6,
    pgSnipSets = 10,
    pgExecGroups = 14,
    pgExecConns = 15,
    pgColAssocs = 16,
    pgDataDict = 17,
    pgScsProjects = 18,
    pgScsSettings = 19,
    pgConnGroups = 20,
    pgSchemaCmp = 24,
    kPrefsPageCount = 27
};

// One row of a page or of a group (the descriptor tables): its caption with "=" as stored,
// the page (first table) or group (second table) it belongs to, the edit flags (1 read-only,
// 2 pick list, 4 "..." button, 8 the Yes/No list; 100-102 a category row), what it opens or
// does, its level (0 page, 1 group, 10 placeholder), the grey text of an empty cell and the
// catalogue-query kind of a query row.
struct TTabValue {
    const wchar_t* txt;
    uint8_t tab;
    uint8_t flg;
    uint8_t exp = 0;
    uint8_t lvl = 0;
    const wchar_t* deftxt = L"";
    uint8_t qt = 0;
};

// The kind name of a page's items in messages ("assistance", "snippets"), empty when none.
std::wstring PageKindName(int page);
// The category captions of a sheet's pages in order (the category bar), with their page ids.
struct TPrefsCategory {
    int page;
    const wchar_t* caption;
};
const std::vector<TPrefsCategory>& SheetCategories(int firstPage);

// The fixed list of a row caption ("DB Type="): the pick-list table's entries for it.
std::vector<TPropPick> PickListOf(const std::wstring& txt);
// A grid row for the descriptor (key without "=", editor, its fixed list).
TPropRow RowOf(const TTabValue& v);
// Adds the descriptor's row to a page's rows, at the end (insPos < 0) or at insPos; its index.
int TabValueAdd(TPropGridModel& values, const TTabValue& v, int insPos = -1);
// "None", then the catalogue queries of database kind db and query kind qt, each caption once
// (the version variants of a query share its caption).
std::vector<TPropPick> FillPickListQuery(TPrefsRoot& prefs, int db, int qt);
// The page's top rows; empty for a page this build does not show.
std::vector<TPropRow> PageRows(int page);
// The rows of group `group` as opened from `page`.
std::vector<TPropRow> GroupRows(int group, int page);
// Whether this build shows the page.
bool PageBuilt(int page);
// A page that shows one object of the tree without a list (Common, the data dictionary, the
// source-control settings).
bool SingleObjectPage(int page);

// What one page holds for its shown item: the grid rows and the memo below them (shown when
// memoShown; memoKey names the row it belongs to).
struct TPageContent {
    TPropGridModel grid;
    std::wstring memo;
    bool memoShown = false;
    int memoRow = -1; // the row the memo lies in or below
};

// The dialog's own state that some rows show (the target masks kept in the registry).
struct TPrefsMasks {
    std::wstring trgMaskIgnore, trgMaskAllow;
    bool trgMaskChanged = false; // edited since the last save
};

// What the connection pages suggest, read on first need and kept while the dialog is open:
// the Oracle homes (entry 0 the TNS folder), the net service names last read, the ODBC data
// sources and drivers, the MySQL Workbench connections. The readers are the machine's own
// unless replaced (tests count the reads); readOdbc is set by the window (Win32 only).
struct TPrefsLists {
    TPrefsLists();
    ~TPrefsLists();
    TOciHomes ociHomes, ociTns;
    std::optional<std::vector<std::wstring>> odbcDsn;
    std::unique_ptr<TConnectGrPref> mysqlGr;
    std::function<void(TOciHomes&)> readOciHomes;
    std::function<bool(const std::wstring& file, TOciHomes& names)> readTns;
    std::function<std::vector<std::wstring>()> readOdbc;
    std::function<bool(TConnectGrPref&)> readMySql;
    // Where a connection group without an output folder writes ("Quorvane\Script Output"
    // under it); empty: the user's documents folder.
    std::wstring documents;
};

// The page's rows for the item: top rows and the open group's rows from the preference.
// The grid keeps which group is open; the lists of tree references (queries) come from prefs,
// the suggestions of the connection pages from lists (none without).
void PageLoad(int page, TPageContent& c, TPref& item, TPrefsRoot& prefs, TPrefsMasks& masks,
              TPrefsLists* lists = nullptr);
// The rows back into the item: false when nothing changed.
bool PageStore(int page, TPageContent& c, TPref& item, TPrefsRoot& prefs, TPrefsMasks& masks);

// How a page's list shows each kid of its group: grey for an automatic caption; on the
// catalogue-query page the kinds in alternating bands (a new band at each change of kind,
// the first, third, ... banded: the band before the first item counts as the first) and the
// minimum version beside the caption ("min. version 11.2").
struct TListLook {
    bool grey = false, band = false;
    std::wstring note;
};
std::vector<TListLook> PageListLooks(int page, const TPrefGroup& group);

// A hot-key cell: the text of key word word (low byte the virtual key, high byte the shift
// flags) of hot key k (-1: a key with no default), the default keys being the Common page's
// (nullptr on the Common page itself). Esc (or no key) means the default, Backspace no key;
// the row keeps the word as rewritten so.
void SetKeyCell(TPropRow& row, int k, uint16_t word, const TKeysPref* defaults);

// The colour field a colour row of the page shows ("Highlighting Colour", the Targets page's
// highlight rows); nullptr for any other row. The colour dialog writes it; "No" clears it.
int32_t* ColourField(int page, TPref& item, const std::wstring& key);

// The commands of a page's list (the buttons above it and its menu), on the page's group.
// Add: a new kid captioned "New " + the page's kind noun (a number added while that caption is
// taken, ignoring case); nullptr on a page of one object.
TPref* PageListAdd(int page, TPrefGroup& group);
// Copy: a clone beside the item captioned caption + " (Copy)" (numbered like Add).
TPref* PageListCopy(TPref& item);
// Move: the kid at from takes index to; the connection groups' member flags move with a
// connection. False when nothing moved.
bool PageListMove(int page, TPrefGroup& group, int from, int to);
// Why the item cannot take the caption (another kid has it, ignoring case); empty when it can.
std::wstring PageListRenameRefusal(int page, const TPrefGroup& group, const TPref& item, const std::wstring& caption);

// A connection's extra settings ("a=1;b=2") as memo lines, one pair a line, and back. A value
// holding ";" stays one pair: it is written in braces ("c={3;4}", a closing brace doubled),
// the quoting the connection string readers know; a value already in braces or quotes is kept.
std::wstring CustValsToLines(const std::wstring& custVals);
std::wstring CustValsFromLines(const std::wstring& lines);
// The folder of "tnsnames.ora" for a connection's OCI library: TNS_ADMIN's, else the
// "network\admin\" folder of the home the library lies in, else of the library's own folder
// (its parent when that is a "bin\" folder); entry 0's folder without a library.
std::wstring ConnTnsFolder(const TOciHomes& homes, const std::wstring& dll);
// The rows of a fresh page content with all groups closed.
void PageReset(int page, TPageContent& c);
// Opens or closes the group of row `row` (the caller stores first and loads after).
bool PageToggle(int page, TPageContent& c, int row);
// A pick list that depends on the tree (the queries of the shown assistance's kind).
std::vector<TPropPick> DynamicPicks(int page, const TPageContent& c, int row, TPrefsRoot& prefs, TPref& item);

} // namespace qv
