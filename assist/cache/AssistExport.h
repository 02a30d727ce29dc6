// Script and data export: the DDL of a list of objects as one SQL script or one per object,
// their data as INSERT scripts, or their rows in an export format (CSV, TXT, TBL, XML, JSON),
// written on a worker thread with its own connection through an export writer in the chosen
// code page. Each output file is written beside its target and replaces it only when it is
// whole; progress, messages and the summary reach the engine through callbacks (its process
// list, Messages pane and message boxes). How fetched rows become text is the grid's writers'
// business (exec/results), installed into ExportRowsWriter by the execution subsystem;
// workbooks go through the spreadsheet program's automation object (db/SheetOutput), driven
// from the worker.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assist/cache/AssistDdl.h"
#include "db/ExportFormat.h"
#include "foundation/CommandTable.h"

namespace qv {

// The export commands.
constexpr int kCmdExportData = cmdExportTo, kCmdScriptData = cmdScriptData, kCmdScriptDdl = cmdScriptDdl;

// What the worker tells the window thread. Every callback may be empty.
struct TExportEvents {
    // A Messages-pane line: kind 0 information, 1 error, 2 plain.
    std::function<void(const std::wstring& text, int kind)> message;
    // The process-list entry: per cent and text.
    std::function<void(int percent, const std::wstring& text)> progress;
    // At the end, on the worker: the summary, whether it is a warning, and the text of a
    // temporary output (for the code pane or the explorer command).
    std::function<void(const std::wstring& summary, bool warning, const std::wstring& tmpText)> finished;
};

class IExportWriter;
class TTableData;

// Writes every row of a fetched result set to w: as INSERT statements in the dialect of
// fmt.dstDBType (asScript), else in fmt.outputFmt (CSV, TXT, TBL, XML or JSON) with the
// settings' header, separator, delimiter and NULL text; inSet: an XML or JSON table inside the
// document of several tables (its element or value only). Throws what the writer throws.
using TExportRowsWriter = void (*)(IExportWriter& w, TTableData& tbl, const TExportFormat& fmt, bool asScript,
                                   bool inSet);
TExportRowsWriter& ExportRowsWriter();
class TAssistExportThread {
public:
    // Takes the object names (each "name" or qualified); the clone of am does the work.
    TAssistExportThread(TAssistManager& am, int cmd, std::vector<std::wstring> objList, std::wstring outFileName,
                        bool hasCommand, TExportFormat expFmt, TExportEvents events);
    ~TAssistExportThread(); // cancels and waits
    TAssistExportThread(const TAssistExportThread&) = delete;
    TAssistExportThread& operator=(const TAssistExportThread&) = delete;

    void Start();
    void Wait();
    void Cancel() { cancel_ = true; }

    // After the end.
    const std::wstring& Summary() const { return s; }
    int errCnt = 0, skipCnt = 0;
    bool isDDL = false, isSQL = false, isTmp = false;
    std::wstring fileName; // the output file or folder
    std::wstring objl;     // the object names joined by ", " (set on construction)

    // Called per object in data modes after each fetched block (tests cancel from it).
    std::function<void(int index, int64_t fetched)> onRows;

private:
    struct TItem {
        std::wstring name, qualified;
        std::unique_ptr<TDBObjInfo> info; // DDL mode
        bool found = false;
        int64_t rows = -1;
    };
    void Execute();
    void Prepare();
    // Fetches the object's rows; null (the connection's error set) when the SELECT fails.
    std::unique_ptr<TTableData> FetchRows(TItem& it, int index, int64_t& rows, bool& ok);
    std::unique_ptr<TAssistManager> am_;
    TAssistPref* pref_;
    int cmd_;
    std::vector<TItem> lst_;
    TExportFormat fmt_;
    TExportEvents ev_;
    std::wstring s;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

// The export dialog (explorer/win/ExportDialog), set by the engine: on am's connection,
// preselects tblName and the kind defObjs, fills the objects, the output path and the
// settings; false when cancelled.
using TExportDialog = std::function<bool(TAssistManager& am, int cmd, const std::wstring& tblName, TObjType defObjs,
                                         std::vector<std::wstring>& objects, std::wstring& path, TExportFormat& fmt)>;
TExportDialog& ExportDialog();

// The XML and JSON tools' export of several objects into one file (impexp/win, set by its module):
// the dialog hands its XML and JSON outputs to it; false when it started nothing.
using TXmlExportEntry = std::function<bool(TAssistManager& am, const std::vector<std::wstring>& objects,
                                           const std::wstring& fileName, const TExportFormat& fmt)>;
TXmlExportEntry& XmlExportEntry();

// Runs the dialog and starts the export; null when nothing starts (no dialog, cancelled, no
// objects, the XML export wanted, or the output folder cannot be made: events.message tells).
// An XML or JSON output into one file goes to the XML and JSON tools when they are loaded.
std::unique_ptr<TAssistExportThread> ExportScript(TAssistManager& am, int cmd, const std::wstring& tblName,
                                                  TObjType defObjs, bool hasCommand, TExportFormat fmt,
                                                  TExportEvents events);

// The same with the settings kept in the target option's text: read with the defaults of the
// manager's kind, and written back once the dialog chose objects (the caller saves the options).
std::unique_ptr<TAssistExportThread> ExportScript(TAssistManager& am, int cmd, const std::wstring& tblName,
                                                  TObjType defObjs, bool hasCommand, std::wstring& exportFmt,
                                                  TExportEvents events);

// A text written (UTF-8 with a byte-order mark) to a temporary file beside the target, which then replaces the target in one
// step; false (the target untouched, the temporary file gone) when any byte could not be written.
bool ReplaceFileText(const std::wstring& path, const std::wstring& text);

} // namespace qv
