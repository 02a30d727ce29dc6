// Opening a workbook file into the stand-in's model, as the program's Workbooks.Open reads
// one: .xlsx (a zip of XML parts, through minizip and pugixml) and .csv (comma-separated, read
// as an English-locale program reads it). Dates are known by their cells' number formats.
// Portable; the file's bytes are read whole first, so a path is opened once, in any script.
#pragma once
#include <string>

#include "tools/sheetstandin/SheetModel.h"

namespace qv {

// Limits a damaged or hostile file meets before it costs memory: one part of a zip unpacked
// beyond kSheetMaxPart bytes is refused, as is a file of more than kSheetMaxFile bytes.
constexpr long long kSheetMaxPart = 1LL << 30, kSheetMaxFile = 1LL << 30;

// Appends the file's worksheets to book (sheet names as the file gives them). False, with a
// reason for the user in error and book as it was, for a file that cannot be read, a kind
// other than .xlsx and .csv (by extension, also a file whose zip signature is missing), a
// damaged zip or XML part, a cell beyond the program's limits. Never throws for any bytes.
bool ReadWorkbookFile(const std::wstring& fileName, TSheetBook& book, std::wstring& error);

// The same over a file's bytes; kind is the lower-case extension without dot ("xlsx", "csv");
// sheetName names the one sheet of a .csv (the file's name without folder and extension).
bool ReadWorkbookBytes(const std::string& bytes, const std::wstring& kind, const std::wstring& sheetName,
                       TSheetBook& book, std::wstring& error);

// A number format code shows a date or a time (d, m, y, h or s outside quoted and escaped text
// and colour or condition brackets; [h], [mm] and [ss] count).
bool IsDateFormatCode(const std::string& code);

} // namespace qv
