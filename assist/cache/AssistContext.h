// What a completion request is made of before the catalogue is asked: the completion contexts,
// the trigger words that open them, the keyword-to-context map, the context trigger words of one
// manager, the request state the completion list reads after the analysis, and the target
// interfaces through which the completion manager reaches its editor, list and hints.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assist/EditAids.h"
#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"
#include "assist/cache/CacheRows.h"
#include "assist/cache/CtxTypes.h"
#include "db/DbConnect.h"
#include "foundation/CommandTable.h"

namespace qv {

class TMyStringList;

class TAssistManager;
class TAssistTarget;

// The trigger words: a row's 1-based position is its trigger id.
struct TCtxTrigger {
    const wchar_t* word;
    TContextType ctx;
};
constexpr int kCtxTriggerCount = 56;
extern const TCtxTrigger CtxTriggerWords[kCtxTriggerCount];
constexpr int kTrigEquals = 8; // the id of "=": the suggest-columns-after words share it
// The statement context that confirms a trigger context; ctxNone when none does.
TContextType CtxConfirmedBy(TContextType trigger);
// The context a governing keyword stands for (KwContextMap); ctxNone when it maps to none.
TContextType KwContextMap(TKwType kw);
// The level word of the no-match hint; null for query kinds that have none.
const wchar_t* QueryLevelName(TQueryType qt);

// The context trigger words of one completion manager: the trigger rows (the typed-statement
// history words only when the history is kept) and the words of the suggest-columns-after
// option under the id of "=". A one-character word triggers when it is typed; a longer word
// when a blank or Tab is typed right after it (the history words only with Shift+Enter), at a
// word start. Matching is ASCII case-insensitive; a blank inside a word matches any run of blanks.
class TAssistSnips {
public:
    struct TItem {
        std::wstring word;
        int id = 0;
        bool shiftEnter = false; // the trigger key is Shift+Enter (the history words)
    };
    explicit TAssistSnips(const TAssistPref* pref);
    const std::vector<TItem>& Items() const { return items_; }
    // The id of the word that `key` (shift: typed with Shift alone) completes before the caret,
    // 0 none. Nothing triggers inside a comment or in the privilege list of a GRANT (the
    // manager's cached comment test).
    int OnCheckKey(TEditManager& em, wchar_t key, bool shift = false);
    // The same on a line of text whose caret is at `caret`; no comment test.
    int Match(const std::wstring& line, int caret, wchar_t key, bool shift = false) const;

private:
    std::vector<TItem> items_;
};

// The request state that outlives one analysis and that the completion list reads: the dotted
// name parts (element 0 the last), the FROM entries, the context items (the list shows them from
// the last to the first), the governing keyword's token, and the typed prefix. Window thread.
extern TTokenArr pointTokens;
extern TTokenArr fromTokens;
extern TAssistCtxArr ctxItems;
extern TEditToken ctxKwToken;
extern bool inCheckKey;
extern std::wstring filterText;
// The parts of keyword rows that mix keyword and text (type code 0x044B): such a row draws the
// entries objId to objId + subId - 1, each in its colour (0x00BBGGRR).
struct TKwPaintPart {
    std::wstring text;
    std::int32_t color = 0;
};
extern std::vector<TKwPaintPart> paintChains;
constexpr std::uint16_t kKwChainRow = 0x044B; // "K" and 4: a keyword row drawn from paintChains
// Sets entry index (a copy of length characters of text), growing the array.
void SetPaintChain(int index, const wchar_t* text, int length, std::int32_t color);

// A window message of a target as the hover, bracket and context-hint requests read it: the
// message, its two parameters and the target it came from.
struct TAssistMsg {
    unsigned msg = 0;
    uintptr_t wPar = 0;
    intptr_t lPar = 0;
    TAssistTarget* trm = nullptr;
};

// What the open completion list (or the reference pane) offers the completion manager and the
// target whose editor it serves: the list's side of the protocol, one method per code. The
// keys and the wheel answer whether the list took them.
class IqvAssistList {
public:
    virtual ~IqvAssistList() = default;
    virtual bool Char(wchar_t key) = 0;     // cpChar: a typed character
    virtual bool KeyDown(uint16_t key) = 0; // cpKeyDown: a virtual key
    virtual bool KeyUp(uint16_t key) = 0;   // cpKeyUp
    virtual bool Wheel(int delta) = 0;      // cpWheel: the wheel's delta, 120 a notch
    virtual void Show(bool visible) = 0;    // cpShow: false hides the list
    virtual void Close() = 0;               // cpClose: hides and empties it
};
// Shared: a call may drop the manager's reference to the list it runs on.
using PAssistList = std::shared_ptr<IqvAssistList>;

// The hint of one name (declaration, object, column, database or schema) as the hint window
// shows it; filled by the completion manager, drawn by the hint window.
struct TAssistHint {
    int code = 0; // 0 none, 4 declaration or label, 5 object or column, 8 database or schema
    std::wstring title, title2, txt;
    std::wstring txtArr[3]; // types, attributes, comment
    TObjType titleIcon = otNone;
    std::vector<int> lineIcons; // one per line: 'P', 'U', 'F' key, 'I' index, or an object kind + 256
    struct TLink {
        const wchar_t* caption;
        int cmd;
        bool enabled;
    };
    TLink cmdLinks[4] = {{L"Data", cmdShowData, false},
                         {L"Code", cmdShowObjectDdl, false},
                         {L"Info", cmdObjectInfo, false},
                         {L"Edit", cmdEditObject, false}};
    std::vector<std::pair<std::wstring, int>> txtMenu; // caption, command; "-" a separator
    PCacheObject ctxObj = nullptr, pRefObj = nullptr;
    TEditPos tokenPos;
};

// What the completion manager needs of the target that asks: its editor, its keys, the shared
// completion list, the caret hint, its formatter's keyword list, and connecting (IqvDbTarget).
// The target manager implements it.
// A data preview the target's background worker runs: the statement, the result tab's caption
// and name, whether it is a preview (the row limit applies), the kind whose icon the tab shows,
// the editor line, and the characters the product typed for the user's statistics.
struct TDataPreview {
    std::wstring stmt, tabCaption, tabName;
    bool preview = true;
    TObjType iconKind = otNone;
    int line = 0;
    int typedChars = 0;
};

class TAssistTarget : public IqvDbTarget {
public:
    // The editor's context manager; null when the target has none.
    virtual TEditManager* EditMng() = 0;
    // The manager that serves this target (a clone binds itself instead).
    virtual TAssistManager* AssistMng() { return nullptr; }
    // Shift, Ctrl or Alt held with the key being analysed.
    virtual bool ModifiersDown() { return false; }
    // Shift alone held with it.
    virtual bool ShiftOnlyDown() { return false; }
    // The host program's executable file name, lower case.
    virtual std::wstring HostExe() { return {}; }
    // Opens the shared completion list for the request at the caret; true when it is shown.
    virtual bool ShowAssistPan(TAssistManager& am, TAssistData& ad) {
        (void)am;
        (void)ad;
        return false;
    }
    virtual void ShowCaretHint(const std::wstring& text) { (void)text; }
    // The formatter's keyword and snippet lists; null when the target's formatter has none.
    virtual const TAssistCache::TKwSource* KwSource() { return nullptr; }
    // The formatter's default follow-up words after a keyword (by its display name); null none.
    virtual const std::vector<std::wstring>* KwDefaults(const std::wstring& kwName) {
        (void)kwName;
        return nullptr;
    }
    // The words the grammar of the target's SQL reference allows after the statement at the
    // caret, each with the fixed words that follow it; empty without a reference. strict: the
    // reference's keyword must end at the caret (an unforced request).
    virtual std::vector<std::wstring> SqlRefNextWords(bool strict) {
        (void)strict;
        return {};
    }
    // The typed-statement history as a cache object for the request's filter; null without one.
    virtual PCacheObject HistoryObj(TAssistCache& cache, const std::wstring& filter) {
        (void)cache;
        (void)filter;
        return nullptr;
    }
    // Opens the request's object code for editing as a new document; false when the target
    // cannot (the caller then says so).
    virtual bool EditObjectCode(TAssistManager& am, TAssistData& ad) {
        (void)am;
        (void)ad;
        return false;
    }
    // Queues a data preview on the target's background worker; false when the target runs none
    // (the caller then says so).
    virtual bool StartDataPreview(TAssistManager& am, const TDataPreview& p) {
        (void)am;
        (void)p;
        return false;
    }
    // Shows the request's object information in an information pane of the target; false when
    // the target has none (the caller then says so).
    virtual bool ShowObjectInfo(TAssistManager& am, TAssistData& ad) {
        (void)am;
        (void)ad;
        return false;
    }
    // Opens (or brings forward) the references window for the named object; false when the
    // target has none (the caller then says so).
    virtual bool ShowReferences(TAssistManager& am, const std::wstring& objName) {
        (void)am;
        (void)objName;
        return false;
    }
    // Opens the dependencies wizard for a context command on the request's object (Rename...,
    // Drop..., Add/Drop Column..., Show Dependencies...); false when the target has none.
    virtual bool ShowDependencies(TAssistManager& am, TAssistData& ad, int cmd) {
        (void)am;
        (void)ad;
        (void)cmd;
        return false;
    }
    // Opens the multi-server code search (cmdCodeSearch) or data search (cmdDataSearch) at the
    // request's object; false when the target has none (the caller then says so).
    virtual bool OpenMultiServerSearch(TAssistManager& am, TAssistData& ad, int cmd) {
        (void)am;
        (void)ad;
        (void)cmd;
        return false;
    }
    // Runs a refactoring command of the editor (Qualify Object Names, Rename Local Variable,
    // Extract View, Extract Procedure); false when the target has none (the caller then says so).
    virtual bool RunRefactoring(TAssistManager& am, int cmd) {
        (void)am;
        (void)cmd;
        return false;
    }
    // Shows the request's object DDL in a DDL view of the target; false when the target has
    // none (the caller then says so).
    virtual bool ShowObjectDdl(TAssistManager& am, TAssistData& ad) {
        (void)am;
        (void)ad;
        return false;
    }
    // The export commands (Export to..., Script Table/View Data..., Script Object DDL...): the
    // export dialog preselecting objName ("schema.object", "schema.*" for all of a schema's,
    // "*" for a database's, empty for none) and the export it starts (ExportScript); false when
    // the target cannot export.
    virtual bool StartExport(TAssistManager& am, int cmd, const std::wstring& objName) {
        (void)am;
        (void)cmd;
        (void)objName;
        return false;
    }
    // The bulk code generator's wizard with objName ticked (a comma list, "*" wildcards; empty:
    // none) of kind, on the template at genIndex of the options' list (-1: the wizard's choice);
    // false when the target has none.
    virtual bool StartCodeGenerator(TAssistManager& am, const std::wstring& objName, TObjType kind, int genIndex = -1) {
        (void)am;
        (void)objName;
        (void)kind;
        (void)genIndex;
        return false;
    }
    // Opens the file as a new document of the host; false when the target cannot.
    virtual bool OpenFileDocument(const std::wstring& path) {
        (void)path;
        return false;
    }
    // The connection or the cache changed.
    virtual void NotifyCtxChanged() {}

    // Hover hot tracking (Ctrl+mouse over a name). The last Ctrl+mouse message with its point in
    // the editor's client coordinates and the virtual key of the last key pressed; false when
    // the target tracks nothing.
    struct THotMouse {
        int x = 0, y = 0;
        unsigned msg = 0;
        int lastKey = 0;
    };
    virtual bool HotMouse(THotMouse& m) {
        (void)m;
        return false;
    }
    // The target options hotTrack and varHint.
    virtual bool HotTrackOn() { return false; }
    virtual bool VarHintOn() { return false; }
    // The editor window has the keyboard focus; the target is a DDL view.
    virtual bool HasFocus() { return false; }
    virtual bool IsDdlView() { return false; }
    // Underlines the token's rectangle (client coordinates; nothing when it is underlined
    // already) and removes the underline.
    virtual void HotUnderline(const TRect& r) { (void)r; }
    virtual void HotRestore() {}
    // The shared hint shows the name of this rectangle already.
    virtual bool HintShowsRect(const TRect& r) {
        (void)r;
        return false;
    }
    // Shows the hint at the client point (x, y) for the token's rectangle; hides a visible one.
    virtual void ShowHint(const TAssistHint& h, int x, int y, const TRect& tokenRect) {
        (void)h;
        (void)x;
        (void)y;
        (void)tokenRect;
    }
    virtual void HideHint() {}
    // A long catalogue operation runs (on) or has ended: the wait cursor.
    virtual void SetBusy(bool on) { (void)on; }
    // The row-count window: the scope, the summary and the tables (value: "schema.table", data:
    // the count, -1 without statistics); false when the target shows none.
    virtual bool ShowRowCounts(TAssistManager& am, const std::wstring& scope, const std::wstring& summary,
                               const TMyStringList& tables) {
        (void)am, (void)scope, (void)summary, (void)tables;
        return false;
    }
    // The SQL reference shows what it has for a word the catalogue does not know (a Ctrl+click):
    // its keyword and the statements it begins; false when the reference has no such keyword.
    virtual bool ShowSqlRefKeyword(const std::wstring& word) {
        (void)word;
        return false;
    }
    // The DDL pane shows text for a name (the "not recognized" comment of a Ctrl+click); false
    // when the target has no DDL pane.
    virtual bool ShowDdlView(const std::wstring& text, const std::wstring& name) {
        (void)text;
        (void)name;
        return false;
    }
    // The connection-context hint, one for the process: shown at all; shows text in the colour
    // (0: the info-tip colour) in the editor window's bottom right corner for timeout seconds,
    // serving this target; hides it at once, without fading.
    virtual bool CtxHintShown() { return false; }
    virtual void ShowCtxHint(const std::wstring& text, uint32_t color, int timeout) {
        (void)text;
        (void)color;
        (void)timeout;
    }
    virtual void HideCtxHint() {}
    // The target option ctxHint: the context hint's time-out in seconds.
    virtual int CtxHintTimeout() { return 0; }
    // The editor window, as a number; 0 when there is none.
    virtual uintptr_t WindowId() { return 0; }
    // The bracket and "*" hot items. The target's options for them: the bracket highlight
    // colour (0 off), the jump mode (0 off, 1 hand cursor and click, 2 hint only); the target is
    // a console-like editor where nothing jumps.
    struct THotOpts {
        int hiliBrack = 0;
        int jumpBrack = 0;
        bool sqlPlus = false;
    };
    virtual THotOpts HotOpts() { return {}; }
    // The target's highlight ranges, colours and name (read, then written back when changed).
    virtual void GetHili(TEditAidsHost& h) { (void)h; }
    virtual void SetHili(const TEditAidsHost& h) { (void)h; }
    // Repaints the editor at once (an inversion painted earlier goes, the target's highlights
    // are painted again by its paint).
    virtual void RepaintNow() {}
    // The process's hot item: cleared (hand cursor off, hint hidden), made hot, its hint, the
    // hand cursor over it, and its action (0 jump, 2 select to it).
    virtual void HotReset() {}
    virtual void SetHotItem(const THotItem& item) { (void)item; }
    virtual void ShowHotHint(bool show) { (void)show; }
    virtual void SetHotCursor(bool on) { (void)on; }
    virtual void HotClick(int type) { (void)type; }
    // Report an exception of a key's analysis (at the boundary guard) instead of dropping it.
    virtual bool HandleExc() { return false; }
};

} // namespace qv
