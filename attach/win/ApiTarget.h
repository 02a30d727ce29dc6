// The hidden editor target: one never-shown form with a syntax memo on which the engine formats
// text and runs object commands when no host editor is involved (the command language, the file
// formatting export, the object-explorer export), with the process's target list loaded outside
// hooked mode. Everything is made on first use and lives until FreeAPITarget, which the target
// list's close-down and the library's unload call.
#pragma once
#include <vector>
#include <windows.h>

#include <string>

namespace qv {

class TEditManager;
class TFormatManager;
class TFormatRulesPref;
class TForm;
class TTargetList;

// Creates the process's target list on optionsFile (empty: the user's own options file), loads
// its options and marks the process as attached through the API. Once the list exists nothing
// happens: the first caller's options file stays for the life of the process.
void InitAPITarget(const std::wstring& optionsFile);
// The hidden form and the edit manager over its memo, made when they do not exist.
void CreateAPITargetForm();
// A format manager for rules (the one for other rules is freed first), then the form. False
// for nullptr.
bool PrepareFormatter(TFormatRulesPref* rules);
// InitAPITarget(""), then PrepareFormatter on the formatting style whose caption is name
// exactly (case-sensitive). False when there is none.
bool FindFormatProfile(const std::wstring& name);
// The file-formatting export: the file formatted in place with the style named profile
// (exactly): 0 formatted and saved, 1 no style of that name, 2 the file could not be read,
// 3 it could not be written (the file is unchanged then).
int FormatSQLFile(const wchar_t* profile, const wchar_t* fileName);
// The command line's fmt task: FormatSQLFile, and every failure said in one sentence (the style
// names to choose from, the file that cannot be read or written, the exception's text) on stderr
// and in the log. Its result code; 10 for an exception.
int FormatFileFromCmdLine(const std::wstring& profile, const std::wstring& fileName);
// The captions of the formatting styles of the loaded options, in their order.
std::vector<std::wstring> FormatStyleCaptions();
// sql formatted in place, without a header, with the first style of the database kind, on the
// hidden memo; unchanged when the kind has no style. With linePrefix each line starts with it
// and no break follows the last line; otherwise every line ends with CR LF.
void FormatSQLText(std::wstring& sql, int dbType, const wchar_t* linePrefix);
// Frees the format manager, the edit manager, the object-explorer export's list and the form,
// in this order, each pointer cleared first. Never throws.
void FreeAPITarget();

// What the entry points use (nullptr while not made).
TForm* APITargetForm();
HWND APITargetMemo();
TEditManager* APITargetEdit();
TFormatManager* APIFormatManager();
// The object-explorer export keeps its own list of hidden targets here; the API target owns it.
TTargetList*& APIExplorerTargets();

} // namespace qv
