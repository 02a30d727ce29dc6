// The editor refactorings: object names qualified through the catalogue cache, a local
// variable renamed, and a selection extracted into a new view or procedure that is created on
// the connection and called in its place. All offsets handed out are 0-based character offsets
// into the unchanged text; rewrites are applied from the last to the first. Identifiers written
// into SQL go through the kind's quoting, the closing delimiter doubled.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "edit/EditCtrl.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TAssistManager;
class TEditManager;
class TrfRulesPref;

// One pending insertion: insText goes before offset pos of the unchanged text.
struct TInsPos {
    int pos = 0;
    std::wstring insText;
};

// Qualifies the object names of text: tables, views and routines get their schema (and with
// qwDb their database) from the catalogue cache of am, columns the alias or name of the FROM
// item that has them. Names the cache does not know, ambiguous names, temporary tables and
// variables stay as they are; CTE names are never qualified; the schema of a created routine
// holds for its body up to the next batch delimiter. Without am every name counts as known and
// prefixes come from the current names (none: nothing but table prefixes of columns is added).
// Returns the number of insertions; result is written only when it is above 0. insertions, when
// given, receives them in text order.
int QualifyNames(TAssistManager* am, TDbType dbType, TQualifyType mode, wchar_t addDelim,
                 const std::wstring& batchDelim, const std::wstring& text, std::wstring& result,
                 std::vector<TInsPos>* insertions = nullptr);

// What a refactoring asks of the user and of the target it runs in; the Win32 layer fills it
// with dialogs, the tests with answers.
struct TRefactorUi {
    std::function<void(const std::wstring&)> info;            // an information message
    std::function<void(const std::wstring&, bool box)> error; // an error; box: in a message box
    std::function<bool(const std::wstring& caption, const std::wstring& prompt, std::wstring& value)> prompt;
    std::function<std::wstring(const std::wstring& sql)> formatSql; // the kind's first style; none: as is
    std::function<void()> refreshCache;                             // "Refresh Cache" of the target
};

// Renames the variable, parameter or cursor whose name the token covers in em's text: every
// place the context analysis gives for it is replaced, the last first. A "#" or "@" prefix is
// kept when the entered name lacks it. Returns the number of places replaced (0: nothing done).
int RenameLocalVar(TEditManager& em, const TEditToken& token, const TRefactorUi& ui);

// The frame of Extract View and Extract Procedure over the target's editor (em), its completion
// manager (its connection and cache) and refactoring templates.
class TRefactoringObj {
public:
    std::wstring FStmtDb;      // database of the object when it differs from the current one
    std::wstring FStmtObj;     // the object's name as written into the code: quoted, schema-qualified when given
    std::wstring FTemplateRes; // the last expansion
    TEditPos pos;              // the extracted selection
    std::wstring sel;          // its text (formatted)
    TEditManager* em = nullptr;
    TAssistManager* am = nullptr;
    TrfRulesPref* rules = nullptr;
    TRefactorUi ui;

    TRefactoringObj(TEditManager* _em, TAssistManager* _am, TrfRulesPref* _rules, TRefactorUi _ui);
    virtual ~TRefactoringObj() = default;
    virtual bool CheckSelection();
    virtual void GetMacroValue(int macroId, std::wstring& macroText);
    // 0 caption, 1 proposed name, 2 name label, 3 code label, -1 create template, -2 call template.
    virtual std::wstring GetCaptions(int index) const = 0;

    TDbType DbType() const;
    // The template's body for the server version; the factory text of the kind when the
    // options' entry has none; empty when there is neither.
    std::wstring GetTemplate(const std::wstring& name) const;
    void SetObjName(const std::wstring& name);
    // The object's DDL for name: the create template expanded.
    std::wstring GetSQL(const std::wstring& oName);
    // The call that replaces the selection: the call template with the object named as it
    // must be from the current database (with its database when it lies in another).
    std::wstring GetCallText();
    // Creates the object with code and, on success, replaces the selection with the call.
    bool Execute(const std::wstring& code);
    std::wstring LastError() const;
    void InsertCall();

protected:
    std::wstring Expand(const std::wstring& body, bool forCall);
    std::wstring objForCall_;
    bool expandingCall_ = false;
};

class TExtractView : public TRefactoringObj {
public:
    using TRefactoringObj::TRefactoringObj;
    bool CheckSelection() override;
    std::wstring GetCaptions(int index) const override;
};

class TExtractProcedure : public TRefactoringObj {
public:
    std::wstring pVars; // parameter declarations
    std::wstring cVars; // the call's arguments
    using TRefactoringObj::TRefactoringObj;
    bool CheckSelection() override;
    void GetMacroValue(int macroId, std::wstring& macroText) override;
    std::wstring GetCaptions(int index) const override;
};

// The preview's name change: every occurrence of oldName in code as a whole name (case-sensitive,
// the search going on behind each replacement) becomes newName; the user's other edits stay.
std::wstring ReplaceObjName(const std::wstring& code, const std::wstring& oldName, const std::wstring& newName);

// The factory text of a refactoring template ("view create", "view call", "procedure create",
// "procedure call") for a kind; empty when the kind has no such object.
std::wstring FactoryRefactorTemplate(TDbType dbType, const std::wstring& name);

} // namespace qv
