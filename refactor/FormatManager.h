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
    bool Format(TEditManager& em, bool noHeader, const std::wstring& batchDelim,
                const std::function<bool(const std::wstring&, std::wstring&)>& macro = {});
    // The engine over a text with this style's rules, options and keyword list.
    std::wstring FormatText(const std::wstring& text, const TFormatRun& run);

    // cpCheckKw: the keyword entry of the word; none for other words and, when delimiting, for
    // words of the list's "do not add delimiters" section.
    const TAssistCache::TKwItem* CheckKw(std::wstring_view word, bool delimiting) const;
    // cpGetKwSnips: the keyword list, made first when absent (with the style's case rule, even
    // toNone).
    const TKwSnips* GetKwSnips();
    const TKwSnips* KwSnips() const { return snipsKw_.get(); }
    const TFormatRules& Rules();
    bool IsKwSnips() const { return isKwSnips_; }

private:
    std::wstring funcs_;
    std::unique_ptr<TKwSnips> snipsKw_;
    std::unique_ptr<TFormatRules> rules_;
    bool isKwSnips_ = false;
    void MakeKwSnips();
    bool CheckKwCase(wchar_t key, intptr_t lPar, TEditManager& em);
};

// s (CR LF line ends) with the line ends of like: LF alone when like has LF without CR.
std::wstring WithLineEndsOf(const std::wstring& like, std::wstring s);

// Rewrites the separators of a rule text between two "..." placeholders: commas, or with
// oper the words AND and OR. True when anything changed; cmNone changes nothing.
bool SetCommasPos(std::wstring& text, TCommasPosType pos, bool oper);

} // namespace qv
