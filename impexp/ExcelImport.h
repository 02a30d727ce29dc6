// The spreadsheet import's reading and mapping, portable: the worksheets of a workbook opened
// through the spreadsheet program's automation object become tables of a test-data project
// (one per non-empty sheet, its used range's values in Data, row 0 the titles, blank data rows
// dropped), with each column's type guessed from its values; each table is mapped to the
// connection's table of the sheet's name. The window (win/ExcelImpForm) shows and imports them
// through TdgProject::Import.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "datatools/DgProject.h"
#include "foundation/AutoObject.h"

namespace qv {

class TDBManager;

// A column title as the import names columns: characters other than letters and digits (of
// any script) and "_" become blanks, blank runs one blank, a leading run dropped, at most 50
// characters. "Unit price (€)" gives "Unit price ".
std::wstring CleanSheetTitle(const std::wstring& title);
// The letters of a column's position in the used range (0 "A", 25 "Z", 26 "AA"), as the
// program labels columns.
std::wstring SheetColumnLetters(int index);

// The rows of every worksheet's used range, summed (the loading's number of steps).
int WorkbookRowCount(IAutoObject& workbook);

// Reads every worksheet of the workbook into prj as above and maps each new table to its
// target (the sheet name quoted for the kind) through dbm (none: every target is missing).
// Logs through helper; a cancel (polled every 100 sheet rows and between sheets) keeps the rows
// read so far and stops. Returns the tables added. Automation errors throw EAutoError.
int ReadWorkbookSheets(IAutoObject& workbook, TdgProject& prj, TDbType dbType, TDBManager* dbm, TProcessHelper& helper);

// Maps the table to its target objPath through dbm: invalid when the target is missing, its
// columns then named by their titles (or "Column" + position) with the guessed types; else
// each column matched with the target's column of its title (Header on) or of its position
// (Header off), an unmatched one left out with empty name and type.
void MapSheetTable(TdgTable& t, TDbType dbType, TDBManager* dbm);
// A column named by the user: when the target exists and has that column, the column is
// imported with the target column's type.
void SetSheetColumnName(TdgTable& t, TdgColumn& c, const std::wstring& name, TDBManager* dbm);
// The target's column names (empty when the target is missing).
std::vector<std::wstring> TargetColumnNames(const TdgTable& t, TDBManager* dbm);

// The lines of the import's conflict check: each imported column of an existing target that
// the target lacks ("Column T.c not found") or whose type differs, ignoring case ("Column T.c
// data type X is not equal to destination type Y").
std::vector<std::wstring> SheetImportConflicts(const TdgProject& prj, TDBManager* dbm);

// What a cell of the window's grids does: the sheet grid's columns 0 "Worksheet Name" (a box),
// 1 "Rows", 2 "Table Name" (text with an ellipsis button), 3 "Header" (a box), 4 "Truncate" (a
// box while the target exists); the column grid's 0 "Source" (a box), 1 "Data Type", 2 "Column
// Name" (a pick list of the target's columns while it exists, else text), 3 "Column Type" (text
// while the target does not exist).
enum TSheetCellUse : uint8_t { suNone, suToggle, suText, suEllipsis, suPickList };
TSheetCellUse SheetCellUse(bool columnGrid, int col, bool targetExists);

} // namespace qv
