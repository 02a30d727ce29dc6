// The export dialog's rules as plain values: which controls a command shows, what they start
// with, how the output name follows the checked count (file or folder) and the format, when
// "Export" is enabled, what stops OK and what OK writes into the settings. The window
// (explorer/win/ExportDialog, TfmExport) only shows this state and reports the user's changes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "db/ExportFormat.h"

namespace qv {

// The dialog's controls that a rule names (the error of OK focuses one).
enum TExportCtl : uint8_t { ectNone, ectFile, ectDateFormat, ectTimeFormat };

struct TExportDlgState {
    int expCmd = 0;
    std::wstring caption;
    // Shown for the command.
    bool showFileFormat = false, showDateTime = false, showFormatGroup = false, showBinary = false, showControl = false,
         showOutCode = false;
    // "Output" group.
    std::wstring outputLabel = L"Output File:";
    std::wstring file; // the output box
    bool fldMode = false;
    TExportFileFormat format = efCSV;
    uint32_t codePage = 0;
    bool saveLog = false, outCode = false, saveSingle = false;
    bool saveSingleEnabled = true;
    bool outputEnabled = true; // label, box, browse, log and single-file box (off with outCode)
    // "Date/Time Data" and "Format".
    std::wstring dateFmt, timeFmt, valueSep, valueDel, nullValue;
    bool incHeaders = false;
    bool valueSepEnabled = true, valueDelEnabled = true, incHeadersEnabled = true;
    // "Binary Data" and "Control".
    bool asHex = false, insertBatch = false, addComments = false;
    std::wstring batchRows;
    int destDb = 0; // TDbType ordinal
    // The counter and the buttons.
    int selCount = 0;
    std::wstring counter;
    bool exportEnabled = false;
    int page = 0; // 0 "Objects", 1 "Export Options"
};

// The items of the output format box, the date and time boxes, the separators, the delimiters
// and the batch sizes, in the order shown.
const std::vector<std::wstring>& ExportFormatItems();
const std::vector<std::wstring>& ExportDateFormats();
const std::vector<std::wstring>& ExportTimeFormats();
const std::vector<std::wstring>& ExportValueSeparators();
const std::vector<std::wstring>& ExportValueDelimiters();
const std::vector<std::wstring>& ExportBatchSizes();
// The save-file dialog's filter for the command.
std::wstring ExportSaveFilter(int cmd);

class TExportDialogModel {
public:
    // The dialog for cmd (60946, 60948, 61035) over the settings, proposing a stamped output name
    // after the last part of objName in fmt.defDir. checkedAtStart: the objects the tree checked.
    TExportDialogModel(int cmd, const TExportFormat& fmt, const std::wstring& objName, int checkedAtStart);
    const TExportDlgState& State() const { return st_; }

    void SetSelCount(int n);             // the tree's checks changed
    void SetSaveSingle(bool on);         // "Save All to a Single File" clicked
    void SetOutCode(bool on);            // "Output to New Code Pane" clicked
    void SetFormat(TExportFileFormat f); // the format box changed
    void SetFile(const std::wstring& t); // the output box typed or browsed into
    void SetCodePage(uint32_t cp) { st_.codePage = cp; }
    void SetSaveLog(bool on) { st_.saveLog = on; }
    // The boxes of the options page as typed.
    void SetTexts(const std::wstring& dateFmt, const std::wstring& timeFmt, const std::wstring& valueSep,
                  const std::wstring& valueDel, const std::wstring& nullValue);
    void SetFlags(bool incHeaders, bool asHex, bool insertBatch, bool addComments);
    void SetBatchRows(const std::wstring& t) { st_.batchRows = t; }
    void SetDestDb(int dbType) { st_.destDb = dbType; }

    // Why OK may not close: the error text and the control to focus; empty text when it may.
    // canCreate makes (and removes) the single output file as a test.
    struct TCloseError {
        std::wstring text;
        TExportCtl focus = ectNone;
    };
    TCloseError CheckClose(bool (*canCreate)(const std::wstring& fileName)) const;
    // OK: the settings edited for the command with objCount chosen objects; the output file or
    // folder, empty when the output goes to a code pane (defDir then unchanged).
    std::wstring Apply(TExportFormat& fmt, int objCount) const;

private:
    void UpdateFolderMode();
    void UpdateFormatControls();
    TExportDlgState st_;
};

// OK's test of the single output file: true when it can be created or written. An existing
// file keeps its content and a file that was not there is not left behind.
bool ExportFileCreatable(const std::wstring& fileName);
// The separator a box's text stands for: "\n" a line feed, "\t" a tab (either letter case),
// else the first character; 0 when empty.
wchar_t ExportSeparatorOf(const std::wstring& text);
// The box text of a stored separator: a line feed and a tab as "\n" and "\t".
std::wstring ExportSeparatorText(wchar_t c);

} // namespace qv
