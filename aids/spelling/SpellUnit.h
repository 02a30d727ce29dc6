// The process's spelling engine: the word processor's automation object "Word.Application",
// driven late bound by member name (foundation/AutoObject), or any object that answers the
// same members. It learns which languages have a spelling dictionary, keeps which the user
// chose (the options' "spell_lang" string, foundation/prefs/OptionsPref: SpellLangText), checks words through a cache of answers, asks for suggestions and synonyms, and
// checks the words of SQL text that SpellWords yields. Every automation failure is caught
// here; a failure of one language while the list is filled skips that language.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "aids/spelling/SpellText.h"
#include "foundation/AutoObject.h"

namespace qv {

// The word processor's language identifiers (Windows language identifiers) in the order of its
// language enumeration; a few appear twice under two names.
extern const std::uint16_t kWordLangIds[];
extern const int kWordLangCount;

struct TWordLng {
    std::uint16_t id = 0;
    std::wstring name;  // the language's local name
    std::wstring nameW; // its name as the word processor calls it: the dictionary's name
    bool used = false;  // chosen for checking
};

// One suggestion or synonym and its running index from 0.
using TWordCallback = std::function<void(const std::wstring& text, int index)>;

// What activation tells the user (the window layer shows it; tests record it).
class ISpellNotify {
public:
    virtual ~ISpellNotify() = default;
    virtual void Loading(bool shown) = 0;             // the balloon while the server starts
    virtual void Error(const std::wstring& text) = 0; // the server could not be created
    virtual void Warning(const std::wstring& text) = 0;
};

class TWordApp {
public:
    PAutoObject wrd, doc;
    std::vector<TWordLng> langs; // entry 0 a placeholder; real languages from 1, in table order
    bool active = false;
    bool real = false; // real-time mode

    TWordApp() = default;
    TWordApp(const TWordApp&) = delete;
    TWordApp& operator=(const TWordApp&) = delete;
    ~TWordApp() { Activate(false); }

    // On: the server started, its languages learned, those of langStr chosen, real copied;
    // "There is no selected languages for check spelling." when none is chosen. Off: the
    // document closed and the server quit without saving (failures ignored). Nothing when on
    // equals active. The resulting active.
    bool Activate(bool on, const std::wstring& langStr = {}, bool realTime = false, ISpellNotify* notify = nullptr);
    void FillLangs();
    bool UseLang(std::uint16_t langId, bool used); // false when no language has that id
    bool UseLangExists() const;
    void UseLangStr(const std::wstring& str);
    std::wstring GetLangStr() const;

    // True as soon as one chosen language's dictionary accepts the word; answers are cached
    // until the chosen languages change. When no chosen language answers (the server fails),
    // false with lastError set: the word is not known to be misspelt.
    bool CheckWord(const std::wstring& word);
    // The suggestions of the first chosen language that has any (to cb, when given); their count.
    int GetSuggest(const std::wstring& word, const TWordCallback& cb = {});
    // Every synonym of every meaning of the first chosen language with a meaning; the meanings' count.
    int GetSynonyms(const std::wstring& word, const TWordCallback& cb = {});

    // The misspelt words of text under scope (the dialog's and the real-time checks): appended
    // to bad; their count. Nothing unless active with a chosen language. -1, nothing appended
    // and lastError set, when the server fails to answer for a word: a failed check marks no
    // word misspelt.
    int CheckText(std::wstring_view text, const TSpellScope& scope, unsigned dialect, std::vector<TSpellWord>& bad,
                  TIsSeparFunc isSepar = IsSeparStd);
    // Why the last check got no answer ("" after one that was answered).
    std::wstring lastError;

    // Cache statistics, for the benchmark.
    size_t cacheHits = 0, cacheMisses = 0;

private:
    bool Ready() const { return active && doc && UseLangExists(); }
    std::unordered_map<std::wstring, bool> FCache;
};

} // namespace qv
