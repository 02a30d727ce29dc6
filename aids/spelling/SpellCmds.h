// The spelling commands of an attached editor and the one engine of the process: activation,
// the check of a text (misspelt words to the spelling dialog, whose words the paint filter
// marks), the real-time check of the typed line (misspelt words to the target's list, which
// the paint filter underlines),
// the suggestions and synonyms popup of the word at the caret and the replacement by a chosen
// item, real-time mode and the check of the line being typed, and the choice of languages.
// Portable over ISpellSite, which the target layer implements; positions are in the editor
// adapter's scale (line start + column). The commands' rows are spelling's own module
// (aids/spelling/win/SpellingModule): each finds the site on the command host it runs for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aids/spelling/SpellForm.h"
#include "aids/spelling/SpellUnit.h"
#include "edit/EditCtrl.h"
#include "foundation/CmdTarget.h"
#include "module/Module.h"

namespace qv {

// What the spelling commands need of their target.
class ISpellSite {
public:
    virtual ~ISpellSite() = default;
    virtual TEditCtrl* Editor() = 0;
    virtual unsigned Dialect() = 0;        // SqlDialectFlags of the target's database kind
    virtual bool RealOption() = 0;         // the target option spell_real
    virtual void SetRealOption(bool) = 0;  // stored, and the target's preferences saved
    virtual std::wstring LangOption() = 0; // the global option spell_lang
    virtual void SaveLangOption(const std::wstring& langs) = 0;
    virtual std::vector<TEditPos>& SpellArr() = 0; // misspelt ranges the paint filter underlines
    virtual void Invalidate() = 0;
    virtual bool LastKeyWasEnter() = 0;
    // The popup of items under the word (items[i] chosen sends command 60913 + i x 65536; a
    // single item of index -1 is the "nothing found" line and sends nothing).
    virtual void ShowPopup(const std::vector<std::wstring>& items, bool noneItem, const TEditPos& word) = 0;
    virtual ISpellNotify* Notify() = 0;
    // After a check for the dialog (SpellDialog()): words found, so its window opens beside the
    // editor (not modal); else the information "The spelling check is complete.".
    virtual void ShowSpellDialog(bool words) = 0;
};

// What an attached editor's target offers spelling: its site, made once a target. The target
// layer implements it on each target's command host, so the rows find it there (SpellTargetOf).
class ISpellTarget {
public:
    virtual ISpellSite& SpellSite() = 0;

protected:
    ~ISpellTarget() = default;
};
inline ISpellTarget* SpellTargetOf(TCmdHost& host) { return dynamic_cast<ISpellTarget*>(&host); }

// The module's rows: the Spelling submenu's head, Activate, Check, the typed-word check, Real-time
// Mode, Suggestions, Synonyms, the language choices and a chosen suggestion. A host without a
// spelling site logs the one "not available" line.
std::span<const TCmdRow> SpellRows();
// The pane-state bit of real-time spelling checking host's editor (its option on, the engine active
// in real-time mode).
int SpellPaneStates(TCmdHost& host);

// The process's spelling dialog (one model; its window shows it).
TSpellDialog& SpellDialog();

// The process's engine (created by the first command that needs it); Free at close-down.
TWordApp* SpellEngine();
void FreeSpellEngine();
// What the command states read of it.
TSpellState SpellStateNow();
// The languages the target's menu lists under "Language": local name and chosen; entry 0 is
// the engine's placeholder, which the menu leaves out.
std::vector<std::pair<std::wstring, bool>> SpellMenuLanguages();

// The spelling commands cmdSpellingActivate..cmdSpellSuggestion (low word the id, high word
// its argument): the number of misspelt words for the checks, else 0.
intptr_t SpellDoCmd(ISpellSite& site, uint32_t cmd);

// Before an edit reaches the host: the dialog's words from the caret on (when it works on this
// editor) and the underlines from the caret on go (they come back with the next real-time
// check); true when any went.
bool SpellTruncAtCaret(ISpellSite& site);

} // namespace qv
