// One code snippet: the trigger key it registers, how a typed name before the caret is matched,
// and its body compiled once into a sequence of pieces (text, line breaks, the caret mark,
// macros, prompts, caller variables and query blocks) that an expansion writes out.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class TSnipPref;
class TSnips;
class TSnipTarget;

// Trigger key codes (TSnipPref::keyChar): 10 and above are Alt with the digit code - 10.
enum TSnipKey : uint8_t {
    skCtrlEnter = 0,
    skSpace = 1,
    skTab = 2,
    skEnter = 3,
    skSpaceOrTab = 4,
    skLastChar = 5,
    skShiftEnter = 6,
    skAltDigit = 10
};

// Modifier flags of a key (the values of the target layer's hot-key words).
constexpr unsigned smShift = 1, smCtrl = 2, smAlt = 4;

// What a snippet does with its output (TSnipPref::action); other values produce it only.
enum TSnipAction : int32_t { saInsert = 0, saShowResults = 2, saToCaller = 3 };

// A macro's value by id: 0 receives the expanded output (action 3), -1 asks for the caller's
// variables (one per line).
using TGetCustomMacro = std::function<void(int macroId, std::wstring& text)>;

// Entry codes of a compiled body: 0 line break, 1 caret mark, 2..62 macro ids, 64 a pair of
// list macros, 99 a query block's start or end, 100 and up caller variables and then prompt
// values, kSnipText a text piece.
constexpr int kSnipBreak = 0, kSnipCaret = 1, kSnipPair = 64, kSnipQuery = 99, kSnipVar = 100, kSnipText = 256;
// Macro ids with options.
constexpr int kMacroObject = 13, kMacroColumns = 14, kMacroCurrent = 27;

// Options of the column and argument lists.
enum : int {
    loVertical = 1,
    loKeys = 2,
    loTypes = 4,
    loUpdatable = 8,
    loTypeClasses = 16,
    loNoKeys = 32,
    loSort = 64,
    loSortDesc = 128,
    loArgs = 256
};
// Options of $CURRENT: the element (0 word, 1 name, 2 line, 3 selection, 4..12 param1..9) in
// the low byte and these flags.
enum : int { coEscapeQuotes = 0x100, coNamesOnly = 0x200, coSkipParens = 0x400, coDontReplace = 0x800 };

struct TSnipEntry {
    TSnipEntry() = default;
    TSnipEntry(int c, int o = 0, std::wstring t = {}) : code(c), option(o), text(std::move(t)) {}
    int code = kSnipText;
    int option = 0;      // macros 13, 14, 27; the body line of a query block
    std::wstring text;   // a text piece; a list macro's prefix
    std::wstring suffix; // a list macro's suffix
    // A pair's second half.
    int option2 = 0;
    std::wstring text2, suffix2;
};

struct TSnipPrompt {
    std::wstring pVar, pPrompt, pDefValue, pTitle, pSelectValues, pSelectNames;
};

// The macro table shared with the options dialog's macro menus: a macro's id is its row + 2;
// rows named "-" are menu separators and never match.
struct TSnipMacro {
    const wchar_t* macro;
    const wchar_t* description;
};
extern const std::array<TSnipMacro, 61> SnipMacros;
// The macro with that id; nullptr outside the table.
const TSnipMacro* SnipMacroOf(int id);

// The object a catalogue pick gave, against which object and list macros expand.
struct TSnipObjEntry {
    TSnipObjEntry() = default;
    TSnipObjEntry(std::wstring n, std::wstring t, wchar_t k, std::wstring p = {})
        : name(std::move(n)), type(std::move(t)), kind(k), plain(std::move(p)) {}
    std::wstring name, type;
    wchar_t kind = L' '; // the cache's entry kind code: 'P' a key column
    // The name as written against a word ("p_" + name): never quoted, blanks as "_"; empty: name.
    std::wstring plain;
};
struct TSnipObject {
    std::wstring name;      // as picked
    std::wstring qualified; // the qualified name
    std::wstring parts[4];  // database, schema, object, column
    bool isColumnsOwner = false, isArgsOwner = false;
    std::vector<TSnipObjEntry> entries;
};

// The last catalogue pick of the process, which the object and list macros read: the object (none
// when the last expansion could offer no pick: $OBJECT then writes the name kept from the pick
// before, the lists nothing) and its level.
struct TSnipObjContext {
    bool hasObject = false;
    int level = 0;
    TSnipObject obj;
};
void SetSnipObjContext(const TSnipObject* obj, int level);
const TSnipObjContext& SnipObjContext();

class TSnip {
public:
    TSnipPref* pref = nullptr;
    std::vector<TSnipEntry> map;
    int popup = 0; // 1 an object, 2 columns, 4 arguments, 8 key columns only, 32 objects without keys
    bool mapped = false;
    bool mline = false;
    uint8_t lastChar = 0;
    bool isSingle = false;
    std::vector<TSnipPrompt> prompts;
    uint64_t popupFlt = 0; // object kinds to offer (bit per kind code)
    int insMode = 0;       // the $OBJECT insertion mode
    int userVarCnt = 0;
    std::vector<std::wstring> userVars;

    // Keeps the node and registers its trigger characters in the owner's key map.
    TSnip(TSnipPref* _pref, TSnips* prn);

    // The name the user types (the caption, less the trigger for a Last Char snippet).
    const std::wstring& Name() const { return name_; }
    uint8_t Key() const { return key_; }
    bool IsCase() const { return case_; }

    // Compiles the body once; trm gives the tab options and may be null; userVars the caller's.
    void MapBody(TSnipTarget* trm, const std::vector<std::wstring>* vars);

    // Whether `key` completes the snippet's name left of column `curPos` of `line`: 0 no, 1 yes
    // (delete the typed name), 2 the name is typed exactly already (nothing to do), 3 yes with
    // nothing to delete (Alt-digit keys).
    int CheckKey(wchar_t _key, unsigned shift, int curPos, const std::wstring& line, bool isTyped);

    // Asks one prompt's value; false when the user cancels.
    bool DoPrompt(TSnipTarget& trm, const TSnipPrompt& pInfo, std::wstring& res) const;

    // Register the trigger characters of key k in a key map (as a list in lite mode does).
    static void RegisterKey(std::array<bool, 256>& keyMap, uint8_t k);

private:
    // Derives the key, case rule and name from the node (the group's key may change later);
    // with a key map, registers the trigger characters.
    void Setup(std::array<bool, 256>* keyMap);
    std::wstring name_;
    uint8_t key_ = 0;
    bool case_ = false;
};

} // namespace qv
