// The tabbed editor's decisions as plain values: the command line and what a second instance
// hands over, document names and titles, the time a job has run, the status bar's connection
// labels and the state of an engine command's button. The windows only carry them out
// (editors/win).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ConnInfoText.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

// The target name every attach passes until a "-tn:" switch replaces it.
inline constexpr const wchar_t* kEditorTargetName = L"Quorvane Code Editor";
// The program's display name: the application title and the end of a "-tn:" caption.
inline constexpr const wchar_t* kEditorDisplayName = L"Quorvane Code Editor";

// "-tn:TITLE" (any case): true with the title, one pair of enclosing double quotes removed
// (a text that does not begin with a quote is taken whole).
bool TitleSwitch(const std::wstring& param, std::wstring& title);

// One step of a command line, in order: "-r" makes documents created later read-only; every
// file is opened with the connection text of the last "-c:" before it (empty: none).
struct TCmdAction {
    enum TKind { caReadOnly, caOpen } kind;
    std::wstring file;
    std::wstring conn;
    bool operator==(const TCmdAction&) const = default;
};
// "qv:trace..." items and unknown options are skipped.
std::vector<TCmdAction> PlanCommandLine(const std::vector<std::wstring>& items);

// What a second instance sends: every argument in double quotes, joined by ";" (all), the
// first argument (first), or nothing.
enum TsiSendParam { siNone, siFirstParam, siAllParams };
std::wstring InstanceParamText(const std::vector<std::wstring>& args, TsiSendParam send);
// The running instance's split of that text: at ";" outside double quotes, each item's
// enclosing quotes removed; empty items dropped.
std::vector<std::wstring> SplitHandedOver(const std::wstring& text);

// "SQLQuery" + n + ".sql" for the smallest n from 1 that no name in taken holds (names
// without folder, compared ignoring case).
std::wstring NewDocumentName(const std::vector<std::wstring>& taken);
// A document without a folder in its name has never been saved.
bool IsNewDocumentName(const std::wstring& fileName);

// A document's window caption and hint from its file name, connection and modified flag.
struct TDocTitle {
    std::wstring title;
    std::wstring hint;
};
TDocTitle DocTitle(const std::wstring& fileName, const TConnInfo& conn, bool modified);

// How long a job has run: "" (<= 0), "N sec" (< 60), "nn:ss" (< 1 h), "hh:nn:ss", and beyond
// a day the days as a counted noun before the rest of the day ("1 day 02:00:00").
std::wstring ExecTimeText(std::int64_t seconds);

// The status bar's connection part.
struct TStatusConn {
    int dbType = -1;
    bool connected = false;
    std::wstring server, database, user;
    std::int32_t colour = 0; // highlight colour of the connection label; 0 none
    bool whiteText = false;  // on that colour
};
// brightness: of the highlight colour (0..255), told by the caller.
TStatusConn StatusFromConnInfo(const TConnInfo& conn, int (*brightness)(std::int32_t));

// The state of an engine command's button.
struct TCmdState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const TCmdState&) const = default;
};
// With a document: the answer r of WM_APP_COMMANDSTATE for engine command cmd, limited by the
// document's background work.
TCmdState TargetCommandState(std::intptr_t r, uint32_t cmd, TExecState state);
// Without one: IsCommandEnabled's answer of the application interface.
TCmdState AppCommandState(int r);

// The zoom box: a text's leading digits, when there are at least two, are the zoom in percent
// (100 when they do not make a number that fits); false when the zoom stays as it was. The box
// shows a zoom as the number + " %".
bool ZoomFromText(const std::wstring& text, int& percent);
std::wstring ZoomText(int percent);
// The memo zooms by points added to its font size: the points nearest to a percentage, and the
// percentage those points give.
int ZoomPoints(int percent, int fontSize);
int ZoomPercent(int points, int fontSize);
// The zoom box's list.
inline constexpr int kZoomSteps[] = {50, 75, 100, 150, 200, 400};

// Printing. A header or footer line is "left<TAB>centre<TAB>right"; each part's "#name#" fields
// are filled by name, ignoring case: "title", "page", "pages", "date", "time", "datetime", and
// the document's "FILENAME" (without folder), "FILEDIR", "DBINFO" ("Not connected", or server
// "." database, then " - " user when there is one), "SERVER", "DBNAME", "USERNAME". Without a
// document the document's fields stay empty; an unknown field stays as written.
struct TPrintContext {
    bool hasDocument = false;
    std::wstring title, fileName; // fileName with its folder; a new document's bare name
    TConnInfo conn;
    std::wstring date, time;
    int page = 1, pages = 1;
};
std::wstring PrintFieldValue(const std::wstring& name, const TPrintContext& ctx, bool& known);
std::wstring ExpandPrintFields(const std::wstring& text, const TPrintContext& ctx);
struct TPrintLine {
    std::wstring left, centre, right;
};
TPrintLine LayPrintLine(const std::wstring& line, const TPrintContext& ctx);
// The default header (the title at the right, then an empty line) and footer (a blank line,
// then the date and time at the left and the page at the right).
std::vector<std::wstring> DefaultPrintHeader();
std::vector<std::wstring> DefaultPrintFooter();

// The job caption of the status bar, "" for estNone.
std::wstring ExecStateCaption(TExecState state);

// The word characters a document of a database kind adds to letters, digits and "_": the
// double quote, "#", "$", "%" and "@", with "[" and "]" for the SQL Server and Sybase kinds and
// the backquote for MySQL, so that a double click takes a quoted name whole.
std::string EditorWordExtras(int dbType);

// A tool button's hint from the engine's caption of its command: its first "&&" written "&",
// then " (" + the command's key + ")" when it has one (key 0: none).
std::wstring EngineHintText(const std::wstring& caption, int key);

} // namespace qv
