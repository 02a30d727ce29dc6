// What a results grid needs of the editor target it belongs to, and nothing more: the
// completion manager's connection (server name, connect, database switch), re-running a
// statement as a data preview into the same pane, the target's commands, its grid font, match
// colour and export settings, and the keys of a table from the catalogue cache. The target
// layer implements it (attach/win), so the grid never reaches into the target.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SysColors.h"

namespace qv {

// A primary or unique key of a table: its kind letter (P, p, U or u) and columns.
struct TGridKeyCol {
    std::wstring name;
    bool nullable = false;
};
struct TGridTableKey {
    wchar_t kind = L'P';
    std::vector<TGridKeyCol> cols;
};

struct TGridPreviewArgs {
    std::wstring stmText, tabCapt, tabName;
    int preview = 0, curLine = 0, iconTyp = 0;
    void* refreshPan = nullptr; // the pane to refill (looked up among the live panes, never trusted)
};

class IGridTarget {
public:
    virtual ~IGridTarget() = default;
    // The target has a completion manager (and so a connection to ask).
    virtual bool HasAssist() = 0;
    virtual std::wstring ServerName() = 0; // of the completion manager's connection
    virtual int DbType() = 0;              // a TDbType
    virtual bool DbConnect() = 0;
    // Switches the connection to database db (PostgreSQL kinds); RestoreDb undoes a switch.
    virtual bool ChangeDb(const std::wstring& db) = 0;
    virtual void RestoreDb() = 0;
    // Runs the statement again on the worker; false when it could not be queued.
    virtual bool StartDataPreview(const TGridPreviewArgs& args) = 0;
    // Whether the target carries out command cmd (foundation/CommandTable) in this build, and
    // running it with a text argument.
    virtual bool CanRunCommand(std::uint16_t cmd) = 0;
    virtual void RunCommand(std::uint16_t cmd, const std::wstring& arg) = 0;
    virtual std::wstring GridFontName() = 0; // the options' tblFont; empty: the pane's own
    virtual int GridFontSize() = 0;
    virtual TColor MatchColor() = 0;        // fltHlt of the completion options
    virtual std::wstring ExportFmt() = 0;   // the target's export settings text
    virtual std::uintptr_t EditorWnd() = 0; // the editor window (an HWND)
    // The primary and unique keys of table from the catalogue cache; false when unknown.
    virtual bool TableKeys(const std::wstring& table, std::vector<TGridTableKey>& keys) = 0;
};

// The grid side of an opaque target pointer (the execution display's trm); set by the target
// layer at load. Null, or a resolver giving null: the pane has no target.
using TGridTargetResolver = IGridTarget* (*)(void* trm);
TGridTargetResolver& GridTargetResolver();

} // namespace qv
