// The run options of a data-tool project as the options frame shows them (commit size, error
// handling, table creation, insert method, query size, formats, code page, log file), and the
// e-mail frame's settings, decided as values: the frames only copy these to their controls and
// back (datatools/win/DgOptFrame, EmailFrame).
#pragma once
#include <string>
#include <vector>

#include "datatools/DgProject.h"

namespace qv {

extern const wchar_t* const kBatchRowsItems[10];
extern const wchar_t* const kErrStopItems[3];
extern const wchar_t* const kCreateTablesItems[3];
extern const wchar_t* const kInsKindItems[3];
extern const wchar_t* const kSqlSizeItems[5];
extern const wchar_t* const kDateFormatItems[2];
extern const wchar_t* const kTimeFormatItems[2];

struct TDgOptionsView {
    bool commit = false;
    std::wstring batchRows = L"1000"; // the combo's text
    bool stopProc = false;
    int errStop = 0; // list index
    int createTables = 2;
    bool disTrg = false, disCon = false;
    int insKind = 0;
    std::wstring sqlSize = L"10";
    std::wstring dateFormat = L"yyyy-MM-dd", timeFormat = L"HH:mm:ss";
    unsigned codePage = 0; // the code page of the chosen item
    bool saveLog = false;
    std::wstring logFile;

    // Which controls are enabled: the batch rows with "Commit", the error list with "Stop", the
    // log file and its button with "Save Log File".
    bool BatchRowsEnabled() const { return commit; }
    bool ErrStopEnabled() const { return stopProc; }
    bool LogFileEnabled() const { return saveLog; }
};

TDgOptionsView OptionsViewOf(const TdgProject& p);
// Writes the view back: a batch-rows or query-size text that is no number gives 0.
void ApplyOptionsView(const TDgOptionsView& v, TdgProject& p);
// The log file list after a path was chosen or shown: added at the top when it is not there.
void AddLogFileChoice(std::vector<std::wstring>& list, const std::wstring& path);

// The settings of a results mail. The password is kept as the frame's owner keeps it (protected
// by the platform's per-user data protection in project files); the frame never shows it.
struct TEmailSettings {
    std::wstring mailFrom, mailTo, host;
    int port = 25;
    bool auth = false;
    std::wstring user, password;
    // Whether the user and password controls are enabled: while authentication is asked for.
    bool CredentialsEnabled() const { return auth; }
};

} // namespace qv
