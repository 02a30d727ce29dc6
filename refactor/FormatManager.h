// The formatting manager of the targets using one formatting style: formats a target's text on
// command, converts the case of keywords as the user types them, answers whether a word is a
// keyword of the style's list and hands the list out. The rules are read on the first run and
// kept; the keyword list is made with the manager. Everything runs on the editor's thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "assist/cache/AssistCache.h"
#include "foundation/prefs/PrefTypes.h"
#include "refactor/SqlFormatter.h"

namespace qv {

class TEditManager;
class TFormatRules;
class TFormatRulesPref;
class TKwSnips;

// What the format manager asks of the target whose text it formats (FormatTrm).
class IFormatTrm {
public:
    // The target's editor; null: nothing to format.
    virtual TEditManager* EditMng() = 0;
    // The target's batch delimiter ("GO", "/"); empty: none.
    virtual std::wstring BatchDelim() = 0;
    virtual int BookmarkCount() = 0;
    // Clears every bookmark of the target (the Clear Bookmarks command).
    virtual void ClearBookmarks() = 0;
    // The value of a header macro ("$DB$"); false when it cannot be had (the macro is dropped).
    virtual bool HeaderMacro(const std::wstring& name, std::wstring& value) = 0;
    // The target's tab options applied to a text it is given (leading tabs become blanks).
    virtual void ReplaceTabs(std::wstring& text) = 0;
    // The wait cursor while the text is being formatted (on, then off on every way out).
    virtual void SetBusy(bool on) {}

protected:
    ~IFormatTrm() = default;
};

class TFormatManager {
public:
    TFormatRulesPref* rules = nullptr; // the style; its parent format group holds dbType and kwList

    // The keyword list is made when the style converts case and its kind has a list; funcs
    // are the built-in function names that keep their spelling under toUpperNoFuncs.
    explicit TFormatManager(TFormatRulesPref* _rules, const std::wstring& funcs = {});
    ~TFormatManager();
    TFormatManager(const TFormatManager&) = delete;
    TFormatManager& operator=(const TFormatManager&) = delete;

    // Typing aid, called for every typed character before the editor gets it: a separator key
    // after a keyword typed in another case re-cases the word (never inside comments and
    // strings, never a name after "." or "@"); with the style's autoIndent a block-closing word
    // moves out and Enter indents the new line. True when the key was consumed (an editor that
    // takes the character again through PutChar, an indentation written); lPar 10 is such a
    // repeated character.
    // autoComm: the completion options' continuation of comment blocks on Enter (1 block
    // comments, 2 line comments; 0 off).
    bool CheckKey(wchar_t key, intptr_t lPar, TEditManager* em, int autoComm = 0);
    // Formats the selection, or the whole text when nothing is selected, in one edit. The
    // header is written only when the range starts the text and noHeader is false. False when
    // the text cannot be read; true also when the text was already formatted (no edit then).
    // trm, when given, supplies the header's macros and its tab options for the new text; a
    // caret left of the view then scrolls the view to its left edge.
    bool Format(TEditManager& trmEdit, bool noHeader, const std::wstring& batchDelim, IFormatTrm* trm = nullptr);
    // The format command on a target: when it has bookmarks the user is asked first ("Code
    // formatting will remove ..."); No changes nothing, Yes clears them. Then the whole text or
    // the selection is formatted with the header allowed. True when the text was formatted.
    // Exceptions of the engine reach the caller.
    bool FormatTrm(IFormatTrm& trm);
    // The requests of the target and of completion, one a code:
    // cpFormat: with cpVal->trm an IFormatTrm and the low word of wPar the format command,
    //   FormatTrm; cpVal->lPar becomes 1 when the text was formatted; returns null.
    // cpCheckKw: the keyword entry (TAssistCache::TKwItem) of the cpVal->wPar characters at
    //   cpVal->pch; null for other words, without a list, and when lPar is not 0 (names are
    //   being delimited) for the words of the list's "do not add delimiters" section.
    // cpGetKwSnips: the keyword list (TKwSnips), made first when absent.
    // Any other code: null.
    const void* Callback(TCallbackParm cpId, TCallbackMsg* cpVal);
    // The engine over a text with this style's rules, options and keyword list.
    std::wstring FormatText(const std::wstring& text, const TFormatRun& run);

    // cpCheckKw: the keyword entry of the word; none for other words and, when delimiting, for
    // words of the list's "do not add delimiters" section.
    const TAssistCache::TKwItem* CheckKw(std::wstring_view word, bool delimiting) const;
    // cpGetKwSnips: the keyword list, made first when absent (with the style's case rule, even
    // toNone).
    const TKwSnips* GetKwSnips();
    const TKwSnips* KwSnips() const { return snipsKw.get(); }
    const TFormatRules& Rules();
    bool IsKwSnips() const { return isKwSnips; }
    // The last CheckKey re-cased the word before the caret.
    bool KwConverted() const { return kwConverted_; }

private:
    std::wstring funcs_;
    std::unique_ptr<TKwSnips> snipsKw;    // the keyword list, or none
    std::unique_ptr<TFormatRules> rules_; // made on the first run
    bool isKwSnips = false;               // the list converts case and has entries
    bool kwConverted_ = false;
    void MakeKwSnips();
    bool CheckKwCase(wchar_t key, intptr_t lPar, TEditManager& em);
};

// s (CR LF line ends) with the line ends of like: LF alone when like has LF without CR.
std::wstring WithLineEndsOf(const std::wstring& like, std::wstring s);

// Rewrites the separators of a rule text between two "..." placeholders: commas, or with
// oper the words AND and OR. True when anything changed; cmNone changes nothing.
bool SetCommasPos(std::wstring& text, TCommasPosType pos, bool oper);

} // namespace qv
