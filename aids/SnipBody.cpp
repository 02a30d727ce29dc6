/*
 * Turns a snippet preference into something the editor can trigger and insert. Setup derives the
 * trigger key and the name from the preference, and CheckKey tests a keystroke and the text before
 * the caret against them. MapBody compiles the body once into a flat list of entries (text, line
 * breaks, caret, macros, variables) and collects prompt definitions and the popup's needs on the
 * way; DoPrompt asks the user for one such definition. Macro ids tie the parts together: an id is
 * a place in SnipMacros plus 2, and both the compiled entries and FixedVariant's table use it.
 */
#include "aids/SnipBody.h"

#include <algorithm>
#include <cwchar>

#include "aids/Snips.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/SnipFormatPref.h"

namespace qv {

// The order matters: the row at index k has id k + 2, so $DATE$ is 2 and the last row 62.
// FixedVariant lists ids as plain numbers, so a row added or moved in the middle would shift them.
// The "-" rows and those written with dots take up ids too, but MapBody's name search passes over
// them.
const std::array<TSnipMacro, 61> SnipMacros = {{
    {L"$DATE$", L"Current date"},
    {L"$TIME$", L"Current time"},
    {L"$SERVER$", L"Connection server name"},
    {L"$LOGIN$", L"Connection login"},
    {L"$DB$", L"Connection database name"},
    {L"$USER$", L"Connection user name"},
    {L"$OSUSER$", L"Local OS user name"},
    {L"$MACHINE$", L"Local host name"},
    {L"$QV_TARGET$", L"Quorvane target name"},
    {L"$QV_VERSION$", L"Quorvane version"},
    {L"-", L""},
    {L"$OBJECT(...)$", L"Object's name selected from popup"},
    {L"$COLUMNS(...)$", L"Object's column list"},
    {L"$COLUMNS_V$", L"Object's column list (vertical)"},
    {L"$COLUMNS+TYPES$", L"Object's column list with datatypes"},
    {L"$COLUMNS+TYPES_V$", L"Object's column list with datatypes (vertical)"},
    {L"$COLUMN_KEYS$", L"Object's key column list"},
    {L"$COLUMN_KEYS_V$", L"Object's key column list (vertical)"},
    {L"$COLUMN_KEYS+TYPES$", L"Object's key column list with datatypes"},
    {L"$COLUMN_KEYS+TYPES_V$", L"Object's key column list with datatypes (vertical)"},
    {L"$ARGS(...)$", L"Object's argument list"},
    {L"$ARGS_V$", L"Object's argument list (vertical)"},
    {L"$ARGS+TYPES$", L"Object's argument list with datatypes"},
    {L"$ARGS+TYPES_V$", L"Object's argument list with datatypes (vertical)"},
    {L"-", L""},
    {L"$CURRENT(...)$", L"Current element from text"},
    {L"$CURRENT_NAME$", L"Current name"},
    {L"$CURRENT_LINE$", L"Current line"},
    {L"$CURRENT_SEL$", L"Current selection"},
    {L"-", L""},
    {L"$PROMPT(...)$", L"Interactive user prompt"},
    {L"$$ ... $$", L"Custom SQL queries"},
    {L"-", L""},
    {L"$REFACTORING_OBJ_NAME$", L"Refactored object's name"},
    {L"$REFACTORING_COLUMNS$", L"Refactored object's column list"},
    {L"$REFACTORING_COLUMNS_V$", L"Refactored object's column list (vertical)"},
    {L"$REFACTORING_CODE$", L"Refactored code"},
    {L"$REFACTORING_ARGS+TYPES$", L"Refactored routine's arguments with datatypes"},
    {L"$REFACTORING_ARGS$", L"Refactored routine's arguments"},
    {L"$REFACTORING_DATABASE$", L"Refactored object's database"},
    {L"$REFACTORING_SCHEMA$", L"Refactored object's schema"},
    {L"$REFACTORING_OBJECT$", L"Refactored object"},
    {L"$REFACTORING_OLD_NAME$", L"Old name"},
    {L"$REFACTORING_NEW_NAME$", L"New name"},
    {L"$REFACTORING_PROTO$", L"Routine's prototype"},
    {L"$REFACTORING_OBJECT_ID$", L"Object's id"},
    {L"$REFACTORING_OBJECT_TYPE$", L"Object's type"},
    {L"-", L""},
    {L"$SOURCE$", L"Source"},
    {L"$TARGET$", L"Target"},
    {L"-", L""},
    {L"$DB_NAME$", L"Database name"},
    {L"$SCHEMA_NAME$", L"Schema name"},
    {L"$OBJECT_NAME$", L"Object name"},
    {L"$SUBOBJ_NAME$", L"Sub-object name"},
    {L"$NAME$", L"Name"},
    {L"$VALUE$", L"Value"},
    {L"$attribute_name$", L"Attribute name"},
    {L"$DDL$", L"Object's DDL"},
    {L"$FILTER_TYPE$", L"Filter type"},
    {L"$REFACTORING_OBJECT_DDL$", L"Refactored object's DDL"},
}};

// Null for 0, 1 and everything from 63 up. A separator's id does give a row, with "-" as its
// macro.
const TSnipMacro* SnipMacroOf(int id) {
    if (id < 2 || id >= int(SnipMacros.size()) + 2) return nullptr;
    return &SnipMacros[size_t(id - 2)];
}

namespace {

// The object kinds an $OBJECT option word may name, in kind order ("" places never match).
const wchar_t* const ObjKindWords[] = {L"server",   L"database",  L"schema",  L"role",       L"login",
                                       L"table",    L"view",      L"mview",   L"proc",       L"func",
                                       L"tblFunc",  L"builtFunc", L"synonym", L"synPublic",  L"sequence",
                                       L"",         L"",          L"",        L"objType",    L"package",
                                       L"packVar",  L"packConst", L"packEx",  L"packType",   L"packSubtype",
                                       L"packRec",  L"packCur",   L"trigger", L"object",     L"keyword",
                                       L"variable", L"argument",  L"snippet", L"column",     L"strType",
                                       L"numType",  L"dateType",  L"rawType", L"recordType", L"unknownType"};
constexpr int kKeywordKind = 29; // "keyword" and the kinds after it insert the column part

// A word's place plus 1 is the insert mode: ins_qualname gives 1 and ins_column 6, the same 6 that
// the kinds from kKeywordKind on set. Mode 0 means that no option chose one.
const wchar_t* const InsModeWords[] = {L"qualname", L"nothing", L"db", L"schema", L"object", L"column"};

// A word's place becomes the low byte of a $CURRENT option. FixedVariant uses 1, 2 and 3 for name,
// line and selection, so these places must not move.
const wchar_t* const CurrentWords[] = {L"word",   L"name",   L"line",   L"selection", L"param1", L"param2", L"param3",
                                       L"param4", L"param5", L"param6", L"param7",    L"param8", L"param9"};

// Whatever is not an identifier character only separates words, so brackets and commas need no
// parsing of their own: "(keys, types)" gives "keys" and "types", and "()" gives nothing.
std::vector<std::wstring> OptionWords(const std::wstring& s) {
    std::vector<std::wstring> words;
    std::wstring w;
    for (wchar_t c : s) {
        if (IsIdentChar(c)) {
            w += c;
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

// at must not lie beyond the end of s: the subtraction is unsigned and would wrap to a huge
// length.
bool StartsNoCase(const std::wstring& s, size_t at, const wchar_t* name) {
    const std::wstring_view n(name);
    if (s.size() - at < n.size()) return false;
    return EqualAsciiText(std::wstring_view(s).substr(at, n.size()), n);
}

// The fixed list variants: their id onto $COLUMNS / $CURRENT with options.
bool FixedVariant(int id, int& code, int& option) {
    struct V {
        int id, code, option;
    };
    // The first two numbers are ids in SnipMacros' order: 17, $COLUMNS+TYPES_V$, becomes 14,
    // $COLUMNS(...)$, with types and vertical set. The refactored object's column lists, 36 and
    // 37, land on the same macro and so compile like any other list.
    static const V vs[] = {{15, 14, loVertical},
                           {16, 14, loTypes},
                           {17, 14, loTypes | loVertical},
                           {18, 14, loKeys},
                           {19, 14, loKeys | loVertical},
                           {20, 14, loKeys | loTypes},
                           {21, 14, loKeys | loTypes | loVertical},
                           {23, 14, loArgs | loVertical},
                           {24, 14, loArgs | loTypes},
                           {25, 14, loArgs | loTypes | loVertical},
                           {28, 27, 1},
                           {29, 27, 2},
                           {30, 27, 3},
                           {36, 14, 0},
                           {37, 14, loVertical}};
    for (const V& v : vs)
        if (v.id == id) {
            code = v.code;
            option = v.option;
            return true;
        }
    return false;
}

// Arguments win over keys, and keys over nokeys, when several are set. The result is a set of bits
// that MapBody merges into popup: keys give 10, nokeys 34, a plain column list 2.
int PickKindOf(int option) {
    if (option & loArgs) return 4;
    if (option & loKeys) return 2 | 8;
    if (option & loNoKeys) return 2 | 32;
    return 2;
}

} // namespace

TSnip::TSnip(TSnipPref* _pref, TSnips* prn) : pref(_pref) { Setup(prn ? &prn->map : nullptr); }

// The constructor passes the owner's key map and CheckKey passes null. The map's places are only
// ever set, never cleared, so the keys of several snippets add up in it.
void TSnip::Setup(std::array<bool, 256>* keyMap) {
    key_ = pref->keyChar();
    case_ = pref->isCase();
    name_ = pref->Caption();
    isSingle = false;
    lastChar = 0;
    if (key_ != skLastChar) {
        if (keyMap) RegisterKey(*keyMap, key_);
        return;
    }
    if (name_.empty()) return;
    // The caption's last character becomes the key and the rest the name to look for before the
    // caret: "selx" gives the name "sel" and the key x. A caption that is one separator leaves an
    // empty name; isSingle then lets CheckKey skip its tests of the surrounding text.
    wchar_t c = name_.back();
    isSingle = name_.size() == 1 && SqlIsSepStd(c);
    name_.pop_back();
    pref->_single = isSingle;
    if (c > 255) return; // kept as one byte: a character above it cannot trigger
    // Without case either form may be typed, so both go into the map. The upper one is kept
    // because CheckKey raises the typed character before it compares.
    if (!case_) {
        if (keyMap) (*keyMap)[size_t(AsciiLower(c))] = true;
        c = AsciiUpper(c);
    }
    if (keyMap) (*keyMap)[size_t(c)] = true;
    lastChar = uint8_t(c);
    pref->_lastChar = lastChar;
}

void TSnip::RegisterKey(std::array<bool, 256>& keyMap, uint8_t k) {
    switch (k) {
        case skCtrlEnter:
        // CheckKey takes either line end character for these two keys, so both must be in the map.
        case skShiftEnter:
            keyMap[L'\n'] = keyMap[L'\r'] = true;
            break;
        case skEnter:
            keyMap[L'\r'] = true;
            break;
        case skSpace:
            keyMap[L' '] = true;
            break;
        case skTab:
            keyMap[L'\t'] = true;
            break;
        case skSpaceOrTab:
            keyMap[L' '] = keyMap[L'\t'] = true;
            break;
        default:
            if (k >= skAltDigit && k < skAltDigit + 10) keyMap[size_t(L'0' + (k - skAltDigit))] = true;
            break;
    }
}

// Returns 0 for no match, 1 for a match, 2 when case does not matter but the name was typed
// exactly and _caseDiff is set, and 3 for an Alt+digit key, which needs no name in the text. For
// the other keys the key must fit first, then the name must end at curPos.
int TSnip::CheckKey(wchar_t k, unsigned shift, int curPos, const std::wstring& line, bool isTyped) {
    // Picks up a key or case setting changed since the last Setup; the null argument leaves the
    // shared key map as it is.
    if (pref->keyChar() != key_ || pref->isCase() != case_) Setup(nullptr);
    // Other bits of shift are dropped and the rest compared as a whole, so Ctrl+Shift+Enter fires
    // neither the Ctrl nor the Shift form.
    const unsigned mods = shift & (smShift | smCtrl | smAlt);
    switch (key_) {
        case skCtrlEnter:
        case skShiftEnter:
            if ((k != L'\n' && k != L'\r') || mods != (key_ == skCtrlEnter ? smCtrl : smShift)) return 0;
            break;
        case skSpace:
        case skTab:
        case skEnter: {
            const wchar_t want = key_ == skSpace ? L' ' : key_ == skTab ? L'\t' : L'\r';
            if (!isTyped || k != want || mods != 0) return 0;
            break;
        }
        case skSpaceOrTab:
            if (!isTyped || (k != L'\t' && k != L'\r' && k != L' ')) return 0;
            break;
        case skLastChar:
            if (pref->Caption().empty() || (case_ ? k : AsciiUpper(k)) != lastChar) return 0;
            break;
        default:
            if (key_ >= skAltDigit && key_ < skAltDigit + 10)
                return mods == smAlt && k == wchar_t(L'0' + (key_ - skAltDigit)) ? 3 : 0;
            return 0;
    }
    curPos = std::min<int>(curPos, int(line.size()));
    const int n = int(name_.size());
    if (curPos < n) return 0;
    // For the last-character trigger name_ lacks that character, as it is still being typed: with
    // "selx" the x arrives while "sel" stands before curPos, so a curPos of 9 gives a start of 6.
    const int start = curPos - n;
    if (!isSingle) {
        // A name that continues a longer word, or follows "." or "@", belongs to another name:
        // "t.sel" does not fire. At the line's start there is nothing before it to test.
        if (start > 0) {
            const wchar_t before = line[size_t(start - 1)];
            if (!SqlIsSepStd(before) || before == L'.' || before == L'@') return 0;
        }
        // An odd count means the caret is inside a quoted identifier, where nothing may fire: [a]
        // before the name counts 2 and passes, an open [a counts 1 and does not. Single quotes are
        // not counted.
        int quotes = 0;
        for (int i = 0; i < curPos; ++i) {
            const wchar_t c = line[size_t(i)];
            if (c == L'"' || c == L'[' || c == L']' || c == L'`') ++quotes;
        }
        if (quotes % 2) return 0;
    }
    const std::wstring typed = line.substr(size_t(start), size_t(n));
    if (case_) return typed == name_ ? 1 : 0;
    if (!EqualAsciiText(typed, name_)) return 0;
    return pref->_caseDiff && typed == name_ ? 2 : 1;
}

// Reads the body from left to right, and at each place the first form that fits wins, so the order
// of the tests matters. Later calls return at once, even with other vars or another target.
void TSnip::MapBody(TSnipTarget* trm, const std::vector<std::wstring>* vars) {
    if (mapped) return;
    mapped = true;
    userVars = vars ? *vars : std::vector<std::wstring>{};
    userVarCnt = int(userVars.size());
    std::wstring body = pref->body;
    int tabSize = 0;
    if (trm && trm->TabReplace(tabSize) && tabSize > 0) {
        std::wstring out;
        // Only tabs that open a line are widened. Any other character, a space included, ends that
        // stretch, and later tabs stay tabs.
        bool lineStart = true;
        for (wchar_t c : body) {
            if (c == L'\t' && lineStart) {
                out.append(size_t(tabSize), L' ');
                continue;
            }
            lineStart = c == L'\r' || c == L'\n';
            out += c;
        }
        body.swap(out);
    }

    std::wstring text;
    int lineNo = 0;
    bool inQuery = false;
    // The index of the last list macro and whether only text followed it.
    int lastList = -1;
    std::wstring sinceList;
    // Text gathers in one string until something else needs an entry, so neighbouring pieces
    // become a single entry. sinceList keeps a copy for the pair test in listMacro.
    auto flush = [&] {
        if (text.empty()) return;
        map.push_back({kSnipText, 0, text});
        sinceList += text;
        text.clear();
    };
    // Flushing first keeps the entries in body order. Clearing lastList means that a line break,
    // caret or other macro between two lists keeps them from becoming a pair.
    auto push = [&](TSnipEntry e) {
        flush();
        map.push_back(std::move(e));
        lastList = -1;
    };
    const size_t len = body.size();
    size_t i = 0;
    // The list macro just compiled: takes the word written against it as prefix and suffix.
    auto listMacro = [&](int option, size_t after) {
        // after lies behind the macro's closing "$". The returned place lies behind the suffix, so
        // the main loop does not read that again: "select a.$COLUMNS$, x" keeps "select " as text,
        // takes "a." as prefix and "," as suffix, and goes on at " x".
        TSnipEntry e{kMacroColumns, option};
        if (!text.empty() && !IsBlank(text.back())) {
            size_t p = text.size();
            // A closing quote reaches back to its opening one, so a quoted prefix may hold blanks.
            // With no earlier quote in the text gathered so far, all of that text is taken.
            if (text.back() == L'"' && text.size() > 1) {
                const size_t q = text.rfind(L'"', text.size() - 2);
                p = q == std::wstring::npos ? 0 : q;
            } else {
                while (p > 0 && !IsBlank(text[p - 1])) --p;
            }
            e.text = text.substr(p);
            text.erase(p);
        }
        size_t s = after;
        // A quoted suffix may hold blanks and "$" and is taken as written; left open, it runs to
        // the body's end. An unquoted one stops before a blank or "$", and a ";" directly after
        // the macro stays ordinary text.
        if (s < len && body[s] == L'"') {
            const size_t q = body.find(L'"', s + 1);
            s = q == std::wstring::npos ? len : q + 1;
        } else if (s < len && body[s] != L';') {
            while (s < len && !IsBlank(body[s]) && body[s] != L'$') ++s;
        }
        e.suffix = body.substr(after, s - after);
        for (std::wstring* q : {&e.text, &e.suffix})
            if (q->size() >= 2 && q->front() == L'"' && q->back() == L'"') *q = q->substr(1, q->size() - 2);
        // Directly after an earlier list macro with an "=" in its suffix or in the text between:
        // one pair of per-column conditions.
        flush();
        if (lastList >= 0 && (map[size_t(lastList)].suffix.find(L'=') != std::wstring::npos ||
                              sinceList.find(L'=') != std::wstring::npos)) {
            // "a.$COLUMNS$ = b.$COLUMNS$" ends as one entry: prefix "a.", suffix " = ", second
            // prefix "b.". The flush above has to come first, since only it moves the text between
            // the lists into sinceList and map, where it is joined to the suffix and its own
            // entries are cut off.
            TSnipEntry& first = map[size_t(lastList)];
            std::wstring between;
            for (size_t k = size_t(lastList) + 1; k < map.size(); ++k) between += map[k].text;
            map.resize(size_t(lastList) + 1);
            first.code = kSnipPair;
            first.suffix += between;
            first.option2 = option;
            first.text2 = e.text;
            first.suffix2 = e.suffix;
            // A finished pair takes no third list; the next one starts afresh.
            lastList = -1;
        } else {
            map.push_back(std::move(e));
            lastList = int(map.size()) - 1;
        }
        sinceList.clear();
        popup |= PickKindOf(option);
        return s;
    };

    while (i < len) {
        const wchar_t c = body[i];
        // "\r\n", "\r" and "\n" each make one entry, so the body's own kind of line end is not
        // kept.
        if (c == L'\r' || c == L'\n') {
            push({kSnipBreak});
            mline = true;
            ++lineNo;
            i += (c == L'\r' && i + 1 < len && body[i + 1] == L'\n') ? 2 : 1;
            continue;
        }
        // A single bar marks the caret and a doubled one stays the text "||". Between "$$" marks a
        // bar is plain text, so SQL there needs no doubling.
        if (c == L'|' && !inQuery) {
            if (i + 1 < len && body[i + 1] == L'|') {
                text += L"||";
                i += 2;
                continue;
            }
            push({kSnipCaret});
            ++i;
            continue;
        }
        if (c != L'$') {
            text += c;
            ++i;
            continue;
        }
        // A name of the macro table.
        int found = 0;
        // The table goes before the forms with options, or $OBJECT_NAME$ would be read as $OBJECT
        // with an option word. Every name tried ends in "$", so $DB$ cannot match the start of
        // $DB_NAME$.
        for (int id = 2; id < int(SnipMacros.size()) + 2 && !found; ++id) {
            const wchar_t* m = SnipMacros[size_t(id - 2)].macro;
            if (m[0] != L'$' || m[1] == L'$' || std::wstring_view(m).find(L"(...)") != std::wstring_view::npos)
                continue;
            if (StartsNoCase(body, i, m)) found = id;
        }
        if (found) {
            const size_t after = i + std::wcslen(SnipMacros[size_t(found - 2)].macro);
            int code = found, option = 0;
            // Without a variant, code and option keep the values just set, so a plain macro is
            // stored under its own id with option 0.
            FixedVariant(found, code, option);
            if (code == kMacroColumns) {
                i = listMacro(option, after);
            } else {
                push({code, option});
                i = after;
            }
            continue;
        }
        // Macros with options up to the closing "$".
        auto optionsEnd = [&](size_t from) { return body.find(L'$', from); };
        if (StartsNoCase(body, i, L"$OBJECT")) {
            const size_t e = optionsEnd(i + 7);
            if (e != std::wstring::npos) {
                // The last word that sets a mode decides it, and insMode keeps the mode of the
                // last $OBJECT in the body, while popupFlt gathers the kinds of all of them.
                int mode = 0;
                for (const std::wstring& w : OptionWords(body.substr(i + 7, e - i - 7))) {
                    if (StartsAsciiText(w, L"ins_")) {
                        for (int m = 0; m < 6; ++m)
                            if (EqualAsciiText(std::wstring_view(w).substr(4), InsModeWords[m])) {
                                mode = m + 1;
                                if (m == 5) popup |= 2;
                            }
                        continue;
                    }
                    for (int k = 0; k < int(std::size(ObjKindWords)); ++k) {
                        const std::wstring_view kw(ObjKindWords[k]);
                        // A kind may be cut short, and the first kind it begins wins: "pack" means
                        // package, not packVar. "table" is place 5 and sets bit 5, the value 32.
                        if (kw.empty() || w.size() > kw.size() || !EqualAsciiText(kw.substr(0, w.size()), w)) continue;
                        if (k < 64) popupFlt |= uint64_t(1) << k;
                        if (k >= kKeywordKind) mode = 6;
                        break;
                    }
                }
                insMode = mode;
                popup |= 1;
                push({kMacroObject, mode});
                i = e + 1;
                continue;
            }
        }
        if (StartsNoCase(body, i, L"$COLUMNS") || StartsNoCase(body, i, L"$ARGS")) {
            const bool args = StartsNoCase(body, i, L"$ARGS");
            // The options start right after the name, 5 characters for $ARGS and 8 for $COLUMNS. A
            // bare $COLUMNS$ finds its closing "$" there at once and gets option 0.
            const size_t from = i + (args ? 5 : 8);
            const size_t e = optionsEnd(from);
            if (e != std::wstring::npos) {
                static const struct {
                    const wchar_t* w;
                    int flag;
                } opts[] = {{L"vertical", loVertical},
                            {L"keys", loKeys},
                            {L"types", loTypes},
                            {L"updatable", loUpdatable},
                            {L"type_classes", loTypeClasses},
                            {L"nokeys", loNoKeys},
                            {L"sort", loSort},
                            {L"sort_desc", loSortDesc}};
                int option = args ? loArgs : 0;
                for (const std::wstring& w : OptionWords(body.substr(from, e - from)))
                    for (const auto& o : opts)
                        if (EqualAsciiText(w, o.w)) option |= o.flag;
                i = listMacro(option, e + 1);
                continue;
            }
        }
        if (StartsNoCase(body, i, L"$CURRENT")) {
            const size_t e = optionsEnd(i + 8);
            if (e != std::wstring::npos) {
                int option = 0;
                for (const std::wstring& w : OptionWords(body.substr(i + 8, e - i - 8))) {
                    // The low byte holds the element, so a later element word replaces an earlier
                    // one while flags above that byte stay. With no element word it is 0, the
                    // "word" element.
                    for (int k = 0; k < int(std::size(CurrentWords)); ++k)
                        if (EqualAsciiText(w, CurrentWords[k])) option = (option & ~0xFF) | k;
                    if (EqualAsciiText(w, L"escape_quotes")) option |= coEscapeQuotes;
                    if (EqualAsciiText(w, L"names_only")) option |= coNamesOnly;
                    if (EqualAsciiText(w, L"skip_parentheses")) option |= coSkipParens;
                    if (EqualAsciiText(w, L"dont_replace")) option |= coDontReplace;
                }
                push({kMacroCurrent, option});
                i = e + 1;
                continue;
            }
        }
        // This must come before the test for "$$", which would take the first two signs as a query
        // mark.
        if (body.compare(i, 3, L"$$$") == 0) {
            text += L"$$$";
            i += 3;
            continue;
        }
        // "$^" writes a dollar sign that begins no macro: "$^5" gives "$5".
        if (i + 1 < len && body[i + 1] == L'^') {
            text += L'$';
            i += 2;
            continue;
        }
        if (i + 1 < len && body[i + 1] == L'$') {
            // The opening and the closing mark make the same kind of entry, each with its line
            // number in the body, counted from 0; inQuery tells them apart only while compiling.
            push({kSnipQuery, lineNo});
            inQuery = !inQuery;
            i += 2;
            continue;
        }
        if (StartsNoCase(body, i, L"$PROMPT(")) {
            const size_t e = body.find(L")$", i + 8);
            if (e != std::wstring::npos) {
                // A definition makes no entry of its own; it only adds to prompts. The text before
                // it is flushed and so stays apart from the text after it.
                flush();
                std::vector<std::wstring> args(1);
                for (size_t k = i + 8; k < e; ++k) {
                    const wchar_t a = body[k];
                    // "\," puts a comma into a field instead of ending it, so a list of values can
                    // be passed as one field.
                    if (a == L'\\' && k + 1 < e && body[k + 1] == L',') {
                        args.back() += L',';
                        ++k;
                    } else if (a == L',') {
                        args.emplace_back();
                    } else {
                        if (a == L'\n') ++lineNo;
                        args.back() += a;
                    }
                }
                // Missing fields become empty, which DoPrompt replaces where it has a default;
                // fields after the sixth are dropped.
                args.resize(std::max<size_t>(args.size(), 6));
                prompts.push_back({args[0], args[1], args[2], args[3], args[4], args[5]});
                i = e + 2;
                // Only blanks to the line's end: that line break goes too.
                size_t k = i;
                while (k < len && (body[k] == L' ' || body[k] == L'\t')) ++k;
                if (k == len || body[k] == L'\r' || body[k] == L'\n') {
                    // The dropped break still counts, so the line numbers of later queries go on
                    // matching the body.
                    if (k < len) ++lineNo;
                    i = k < len ? k + ((body[k] == L'\r' && k + 1 < len && body[k + 1] == L'\n') ? 2 : 1) : k;
                    // A definition alone on its line leaves no empty line: the break before it
                    // stays, the one after it goes.
                }
                continue;
            }
        }
        // "$name$": a caller variable, else a prompt variable defined earlier.
        {
            const size_t e = body.find(L'$', i + 1);
            if (e != std::wstring::npos && e > i + 1) {
                const std::wstring name = body.substr(i + 1, e - i - 1);
                // Caller variables come first and must match in case; prompt names ignore ASCII
                // case, and the first of two equal names wins. With 2 caller variables, the first
                // prompt is kSnipVar + 2. A name the tests above accept, such as $value$, never
                // gets here.
                int code = 0;
                for (int k = 0; k < userVarCnt && !code; ++k)
                    if (userVars[size_t(k)] == name) code = kSnipVar + k;
                for (int k = 0; k < int(prompts.size()) && !code; ++k)
                    if (EqualAsciiText(prompts[size_t(k)].pVar, name)) code = kSnipVar + userVarCnt + k;
                if (code) {
                    push({code});
                    i = e + 1;
                    continue;
                }
            }
        }
        // A dollar sign that begins nothing is text.
        text += L'$';
        // Only the sign itself is used up, so the next one can still open a macro: an unknown
        // "$foo$DATE$" becomes the text "$foo" and the date macro.
        ++i;
    }
    flush();
}

// A definition without a variable name succeeds with an empty result and asks nothing. Otherwise
// res starts as the default value, a missing question becomes the variable's name, a missing title
// is built from the caption, and the return value is the target's own answer.
bool TSnip::DoPrompt(TSnipTarget& trm, const TSnipPrompt& p, std::wstring& res) const {
    res.clear();
    if (p.pVar.empty()) return true;
    const std::wstring title = p.pTitle.empty() ? L"Enter snippet \"" + pref->Caption() + L"\" parameter" : p.pTitle;
    res = p.pDefValue;
    return trm.Prompt(res, p.pPrompt.empty() ? p.pVar : p.pPrompt, title, p.pDefValue, p.pSelectValues, p.pSelectNames);
}

} // namespace qv
