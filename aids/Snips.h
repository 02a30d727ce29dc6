// The snippet list of one snippet group (one database kind), its key check against the typed
// name before the caret and the expansion into the editor; the target's snippet manager and the
// snippet commands. Portable: the target is reached through TSnipTarget.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aids/SnipBody.h"
#include "edit/EditCtrl.h"

namespace qv {

class TSnipsPref;

// What a snippet's catalogue pick asks the completion list for: tables and views (request
// kSnipPickTables), procedures and functions (kSnipPickRoutines) or, with request 0, the object
// kinds of `kinds` (TObjType bits; 0 any kind); whether columns are wanted and whether only key
// columns count.
constexpr int kSnipPickTables = 48, kSnipPickRoutines = 50;
struct TSnipPickRequest {
    int request = 0;
    uint64_t kinds = 0;
    bool columns = false, keysOnly = false;
};
// The request a compiled body's pick needs (its `popup` not 0).
TSnipPickRequest SnipPickRequestOf(const TSnip& snip);

// What the snippet engine asks of the target it runs in. The defaults answer "not there".
class TSnipTarget {
public:
    virtual ~TSnipTarget() = default;
    virtual TEditCtrl* Editor() = 0;
    virtual unsigned Modifiers() { return 0; } // smShift | smCtrl | smAlt down now
    virtual bool CompletionVisible() { return false; }
    // The target's tab options; false when tabs stay tabs.
    virtual bool TabReplace(int& tabSize) { return false; }
    // The connection context: server, login, database (the schema for MySQL) and schema; false
    // without one.
    virtual bool ConnContext(std::wstring& server, std::wstring& login, std::wstring& db, std::wstring& user) {
        return false;
    }
    virtual std::wstring TargetCaption() { return {}; }
    virtual std::wstring ProductVersion() { return {}; }
    virtual std::wstring OsUser() { return {}; }
    virtual std::wstring Machine() { return {}; }
    virtual std::wstring Date() { return {}; }
    virtual std::wstring Time() { return {}; }
    // Asks a value (the prompt dialog); false when the user cancels or no dialog can be shown.
    virtual bool Prompt(std::wstring& value, const std::wstring& prompt, const std::wstring& title,
                        const std::wstring& def, const std::wstring& selValues, const std::wstring& selNames) {
        return false;
    }
    virtual void FocusEditor() {}
    // Runs a query block's statement on the target's connection: false when there is none (the
    // block is taken out). `show`: into the result display; else its rows as text into out.
    // `failed` set when it ran and failed; `refused` when the user refused a large result.
    virtual bool RunQuery(const std::wstring& sql, int line, bool show, std::wstring& out, bool& failed,
                          bool& refused) {
        return false;
    }
    // The expansion's query blocks are done: the result display ends (its messages shown).
    virtual void ResultsEnd() {}
    // Formats text with the style of that caption; false when there is no such style (the text
    // stays). A formatting failure throws: the expansion shows it and writes the text unformatted.
    virtual bool FormatText(const std::wstring& style, std::wstring& text) { return false; }
    virtual void CountInserted(int chars) {}
    virtual void CompletionShow() {}
    virtual void Warning(const std::wstring& text);
    virtual void Error(const std::wstring& text);
    // Asks the completion list for a catalogue pick. True when the list shows (or a single match
    // was taken at once): the pick comes back through TSnips::PopupNotify. False: the expansion
    // goes on without an object.
    virtual bool ShowPick(const TSnipPickRequest& req) { return false; }
    // Who asks: a pending pick is handed back to the same owner only (null: any).
    virtual const void* PickOwner() { return nullptr; }
};

// What one expansion wrote (for the callers and the tests).
struct TSnipOutput {
    std::wstring text;
    bool hasCaret = false;
    int caretLine = 0, caretCol = 0; // in the output
    bool queryRan = false, failed = false, refused = false;
    bool hasCurrent = false;
    TEditPos current; // the editor text $CURRENT took, replaced unless dont_replace
};

// Writes the compiled body of snip into out. `indent` follows every line break; `line` and
// `caret` are the caret's line text and column (for $CURRENT and the list widths).
bool WriteSnipBody(TSnip& snip, TSnipTarget& trm, const std::wstring& indent, TSnipOutput& out, int action,
                   const TGetCustomMacro& getMacro);

class TSnips {
public:
    TSnipsPref* pref = nullptr;
    std::array<bool, 256> map{};
    TEditPos lastPos{-1, -1, -1, -1};
    bool isLite = false;

    TSnips(TSnipsPref* _pref, bool _lite);
    virtual ~TSnips();
    TSnips(const TSnips&) = delete;
    TSnips& operator=(const TSnips&) = delete;

    int Count() const { return int(items_.size()); }
    TSnip* Item(int i) const { return items_[size_t(i)].get(); }

    // True when `key` expanded a snippet (or was consumed by one waiting for its pick).
    virtual bool CheckKey(wchar_t msgKey, TSnipTarget& trm, bool isTyped);
    // Expands snip at the caret (pos: the caret's line when null); true when the key is consumed.
    virtual bool OnCheckKey(TSnipTarget& trm, TSnip& snip, const TEditPos* pos, bool delCapt,
                            const TGetCustomMacro& getMacroProc);
    // Runs the snippet of that node at the caret without deleting anything.
    bool ExecSnipPref(TSnipTarget& trm, TSnipPref* node);

    // The catalogue pick of the expansion that waits for one (one per process): obj becomes the
    // pick context and the snippet expands again where it was typed, without asking again. Null:
    // nothing was picked. False when no pick waits for trm's owner.
    static bool PopupNotify(TSnipTarget& trm, const TSnipObject* obj, int level);
    // True while an expansion of that owner waits for its pick.
    static bool PickPending(const void* owner);

    // The last expansion's output (tests and callers that hand it on).
    TSnipOutput lastOutput;

protected:
    std::vector<std::unique_ptr<TSnip>> items_;
    bool Expand(TSnipTarget& trm, TSnip& snip, const TEditPos* pos, bool delCapt, const TGetCustomMacro& getMacro,
                bool noPick = false);
};

// The snippet manager of the targets using one snippet group.
class TSnipsManager {
public:
    std::unique_ptr<TSnips> snips; // absent when the group has no snippets
    TSnipsPref* pref = nullptr;

    explicit TSnipsManager(TSnipsPref* group);
    virtual ~TSnipsManager();
    // key as stored: trigger key + 1, 0 none. True when the group's default key changed.
    bool SetTargetDefKey(uint8_t key);
    // 0 no snippet expanded; 2 expanded while the completion list shows and the key is a
    // printable character above the space; else 1.
    int CheckKey(wchar_t key, intptr_t lPar, TSnipTarget& trm, bool isTyped);
};

// Expands a snippet body at the caret with nothing typed to delete and performs action (0 inserts
// it, 3 hands it to getMacro under id 0; the caller's macros and variables come from getMacro);
// true when it ran.
bool InsertSnip(TSnipTarget& trm, const std::wstring& snipBody, const TGetCustomMacro& getMacro, int action);

// What the snippet commands ask of the target beyond the expansion.
class TSnipCmdTarget : public TSnipTarget {
public:
    // owned: the options dialog at the target's snippet group, owned by the target's window;
    // else a new snippet of the group with body. False when nothing was shown.
    virtual bool ShowSnippetOptions(bool owned, const std::wstring* body) { return false; }
    virtual TSnipsPref* Group() = 0;
    virtual std::wstring SelectedText() { return {}; }
};

// The snippet commands cmdModifySnippets, cmdAddSnippet (from the selection), cmdRunSnippet (run snippet N of
// the high word); true when the command did something.
bool SnipsDoCmd(uint32_t cmd, TSnipCmdTarget& trm);
// The question before a query block's result goes on past its first rows.
constexpr int kSnipLargeResultRows = 10000;
std::wstring SnipLargeResultQuestion(const std::wstring& sql);
constexpr const wchar_t* kAddSnippetNoSelection =
    L"Please select the code you want to use for the new snippet and try again.";

} // namespace qv
