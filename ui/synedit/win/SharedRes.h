// The process's shared editor resources: one SQL lexer per database kind, the common colour
// styles and the key map loaded from the user's files ("scrivlet.clr", "scrivlet.km" in the
// per-user, per-version folder), and the preparation of every memo the engine shows (key map,
// find and replace, the shared context menu), and the image lists of the panes and trees, one
// of each a process, filled by the folders that draw them. GUI thread only.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/synedit/KeyMap.h"
#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/StyleFile.h"
#include "ui/synedit/win/ImageSlot.h"

namespace qv {

class TSharedRes {
public:
    TSharedRes();
    ~TSharedRes();
    TSharedRes(const TSharedRes&) = delete;
    TSharedRes& operator=(const TSharedRes&) = delete;

    // The lexer of a database kind (PostgreSQL's for Redshift and Greenplum), after loading the
    // user's styles and keys on first use; nullopt for kinds that get none (plain text).
    std::optional<TSqlDialect> GetSQLLexer(int dbType);
    // Gives the memo the kind's lexer and the common styles; false (plain text) for a kind
    // without a lexer.
    bool SetMemoLexer(HWND memo, int dbType);
    // Prepares a memo: the key map drives its keys, Find and Replace work on it, its context
    // menu is the shared one (acting on the memo whose menu opened), and it shows the common
    // styles. Preparing a memo twice changes nothing.
    void InitEditor(HWND memo);
    // Reads the two files from the resource folder: a missing file keeps the design styles or
    // the default keys; a malformed one is logged and leaves the settings as they were. Then
    // every prepared memo takes the common styles.
    void LoadResources();
    // The folder of the two files (GetUserVerDir until set; ending in a separator or not).
    void SetResourceDir(const std::wstring& dir);
    // The folder the two files are read from and written to now.
    std::wstring Dir() const;

    bool InitColors() const noexcept { return FInitColors; }
    const TStyleSet& CommonStyles() const noexcept { return FStyles; }
    // Replaces the common styles and brings every prepared memo in line with them (the caller
    // stores them when it wants them kept).
    void SetCommonStyles(const TStyleSet& styles);
    // Writes the common styles to the colours file of the resource folder, replacing it whole;
    // throws EStyleFile when it cannot be written (the old file stays).
    void SaveCommonStyles() const;
    const TKeyMap& KeyMap() const noexcept { return FKeys; }
    // What went wrong in the last LoadResources (empty when both files were fine or missing).
    const std::wstring& LoadProblem() const noexcept { return FLoadProblem; }
    // The command a key stroke runs in a prepared memo; ecNoCommand when none.
    int CommandOfKey(WORD vkey, bool shift, bool ctrl, bool alt) const;

    // The shared image lists. Each is filled by the folder that owns its pictures (the plan
    // pane, the completion list's check boxes, source control, the command icons, the explorer,
    // the editor, the schema compare, the grids) through Register when that folder starts;
    // every user reads the handle here.
    TImageSlot ilExecPlan{24, 24};
    TImageSlot imgChBoxes{16, 16};
    TImageSlot ilScs{16, 16};
    // The menu icons, 16 x 14 as the menus draw them.
    TImageSlot ilCmds{16, 14};
    // The explorer's list: its own pictures, then the first picture of ilDBExplExt appended by
    // this module, counted as DbExplImageCount, then what the explorer appends from that base.
    TImageSlot ilDBExpl{16, 16};
    TImageSlot ilEditor{16, 16};
    TImageSlot ilSchCmpObj{16, 16};
    TImageSlot ilDBExplExt{16, 16};
    // Each image the enabled and the disabled 14 x 14 glyph side by side.
    TImageSlot ilGridToolbar{28, 14};
    TImageSlot ilTablePan{16, 16};
    // The images of ilDBExpl before the explorer's own run (the base of the object pictures);
    // made with the list on first use, 0 without it.
    int DbExplImageCount();

private:
    int FDbExplImageCount = 0;
    class TMemoKeys;
    bool FInitColors = false;
    TStyleSet FStyles = DesignSqlStyles();
    TKeyMap FKeys = TKeyMap::Defaults();
    std::wstring FDir;
    std::wstring FLoadProblem;
    std::vector<std::unique_ptr<TMemoKeys>> FMemos;
    void ApplyCommonStyles();
};

// The process's one instance, created on first use.
TSharedRes& SharedRes();

} // namespace qv
