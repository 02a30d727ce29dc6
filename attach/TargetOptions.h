// What the target options dialog shows and writes back, without its windows: the option
// groups the target preferences can choose (each list led by "None"), the rows of the key/value
// grid with their pick lists, and the step that stores the user's choices.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TPref;
class TPrefsRoot;
class TTargetPref;

// One entry of a combo box or a pick list: its text and its object (a preference node, an id
// or a field value).
struct TTrgChoice {
    std::wstring text;
    TPref* node = nullptr;
    intptr_t value = 0;
};

enum class TTrgRowEdit : uint8_t { Text, Pick, PickText, ReadOnly };

struct TTrgValueRow {
    std::wstring key;
    TTrgRowEdit edit = TTrgRowEdit::Text;
    std::vector<TTrgChoice> picks;
    std::wstring value;
};

enum TTrgRow : int {
    trCaption,
    trEnabled,
    trScope,
    trExeName,
    trTitle,
    trClass,
    trIntegr,
    trHotTrack,
    trSelKey,
    trRowCount
};

class TTargetOptionsModel {
public:
    // exePath: the host executable's full path; title: the editor's top-level window title.
    TTargetOptionsModel(const TTargetPref& pref, TPrefsRoot& root, const std::wstring& exePath,
                        const std::wstring& title);

    std::vector<TTrgValueRow> rows;
    std::vector<TTrgChoice> assists, sqlRefs, formats, snips, rfRules;
    int assistSel = 0, sqlRefSel = 0, formatSel = 0, snipsSel = 0, rfSel = 0;

    // The lists that follow the chosen assistance options' database kind (all kinds for "None").
    void FillDependentLists();
    // The user chose another assistance entry: the dependent lists follow its kind, the SQL
    // reference becomes the kind's automatic one, the others their first real entry.
    void SelectAssist(int index);
    // The pick object of a row's text; 0 when the text is not in the pick list.
    intptr_t PickValue(int row) const;
    // OK: writes the rows and choices into pref, or, with Scope "Current Window" and a preference
    // in a group, into a clone added to that group (pref then points at the clone).
    void Apply(TTargetPref*& pref) const;

private:
    TPrefsRoot& root_;
    int Kind() const; // -1 for "None"
};

// The model over the preferences tree pref belongs to (an empty tree when it has none).
std::unique_ptr<TTargetOptionsModel> MakeTargetOptionsModel(const TTargetPref& pref, const std::wstring& exePath,
                                                            const std::wstring& title);

// "Unsupported window class (" + cls + ")."
std::wstring UnsupportedWindowText(const std::wstring& cls);

} // namespace qv
