// The completion popup: a painted pane over the attached editor that shows the list model's
// rows, takes the keys the target routes to it while it is open, and on a choice writes the
// text into the editor through its adapter. One row node per visible line (plus one) is rebound
// as the list scrolls. Portable: the window is the pane's site (ui/win/PanWnd on Windows).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assist/list/AssistList.h"
#include "assist/list/CheckBoxes.h"
#include "assist/list/SelText.h"
#include "ui/Pan.h"
#include "ui/PanSplit.h"
#include "foundation/CommandTable.h"

namespace qv {

class TEditCtrl;
class THistoryList;
class TEditManager;

// Pane codes: ordinary lists and the history list.
enum : std::uintptr_t { apcList = 1, apcHistory = 2 };

class TAPRow;

// The colour (0x00BBGGRR) and the one-letter badge of an object kind, as the list's rows and the
// object hints show them (' ' for none).
TColor KindColor(TObjType t);
wchar_t KindLetter(TObjType t);
// The attribute text of a column's nullability or an argument's direction code for the database
// kind ("not null", "nullable", "in", "out", "in out", "serial" ...; "" for none).
std::wstring GetAttrText(char code, TDbType db);

// The target's commands the list posts: show the list again (the key to open it with in lPar), and
// run a snippet (its number plus one in the command's high word).
constexpr std::uint32_t kCmdShowList = cmdShowAssistance;
constexpr std::uint32_t kCmdRunSnippet = cmdRunSnippet;

class TAssistPan : public TPan {
public:
    TAssistListModel model;
    TAPCheckBoxes chBoxes;
    TSelText text;
    TEditCtrl* ec = nullptr;         // the editor a choice writes into (not owned)
    THistoryList* history = nullptr; // history rows decode through it
    TEditManager* edit = nullptr;    // the target's context manager: the statement at the caret
    uint8_t selKey = 0;              // the target's choice key: 0 Enter, 1 Tab, 2 both
    TColor hiliColor = 0xFFE2E2;
    bool addToHist = false;
    // Told when the list shows or hides (the manager's cpShow); a reload request (cpCacheClear).
    std::function<void(bool)> onShow;
    std::function<void(int)> onReload;
    // What a check needs to know of the statement (table text, typed qualifier, FROM end); without
    // one, CheckRequestFor reads it from the editor and the statement's FROM tokens.
    std::function<TCheckRequest(TAPMap*)> checkRequest;
    // Posts a key to the editor as if typed (a level expansion opens the next level with it).
    std::function<void(wchar_t)> postKey;
    // Posts a command to the target: cmd is the whole command value (number and high word).
    std::function<void(std::uint32_t cmd, std::intptr_t lPar)> postCommand;

    // A snippet's catalogue pick: while set, a chosen row is handed here (the notification is
    // cleared first) with its level (1 database, 2 schema, 3 object, 4 column or argument) and
    // the text the list would have written; the letters typed to filter the list are removed and
    // nothing is written. Clear() drops it.
    std::function<void(PCacheObject selObj, int level, const std::wstring& selStr)> pickNotify;

    TCheckRequest CheckRequestFor(TAPMap* m);

    TAssistPan(std::uintptr_t code, TPanSite* site, std::intptr_t data);

    // Builds the list for model.aData and shows it at (x, y) (the caret's point, 18 pixels lower
    // already added by the caller). A single match outside the browsing contexts is chosen at
    // once. True when the list shows or a row was inserted.
    bool ShowList(int x, int y);
    void Clear() override;
    void Show(bool val) override;

    // Keys routed by the target while the list is open; true when consumed.
    bool OnChar(wchar_t ch, bool ctrlDown, bool altDown);
    bool OnKeyDown(std::uint16_t vk, bool altDown, bool anyModifier);
    bool OnKeyUp(std::uint16_t vk);
    bool OnWheel(int delta);

    void CheckKey(wchar_t ch);
    // Alt+Up, Alt+Down and Alt+Delete on a history row: moves or removes the statement in the
    // usage history and shows the rows again. False when the selected row is no history row.
    bool HistoryKey(std::uint16_t vk);
    void SetSelection(int pos, bool moveUp);
    // Writes the selected row's text (or checks its box); true when a row was handled. A row
    // shown by expanding others is written with the rows it was expanded from, up to the top one,
    // which alone is qualified (QualifySelStr).
    bool GetSelection(bool isMouse, bool isLvlExp);
    // The button action of row pos: expand, collapse, open a section, check or uncheck. As a level
    // expansion (Right from the keyboard) a row without children is chosen, and a database or schema
    // row is written with the key that opens its next level.
    void RowButton(int pos, bool isLevelExp = false);

    // The context menu: built once, items shown by list kind and enabled by the row under it.
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;
    // The target's saved sizes (its panHeight option): the height per list kind at 0 to 3 and
    // the history list's width at 6; 0 automatic. Null: sizes are not kept.
    std::int16_t* panHeight = nullptr;
    // The list kind: 3 the history list, 2 the keyword list, 1 columns or arguments, 0 others.
    int PanKind() const;
    // The saved height of the list kind when there is one; else 214 pixels, more for an object
    // list with a docked history.
    int GetMaxHeight() const;
    // The history list's look and menu (code apcHistory) or the other lists' (apcList).
    void SetCtxCode(TContextType ctx);
    // The full text of a cut-off cell under the mouse.
    std::wstring HintText() const override;

    void KeyDown(std::uint16_t key) override;
    void SetData(std::intptr_t val) override; // val: the first visible row
    void SetScroll(TPanScrollType t, float v) override;
    float GetScroll(TPanScrollType t) override;
    int GetScrollMax(TPanScrollType t) override;
    void OnResize() override;
    void AdjustRect() override;

    int RowHeight() const { return charSize.y + 1; }
    int VisibleRows() const;
    int RowNodes() const { return root->KidCount(); }
    TAPRow* RowNode(int i) const;
    // Pixel height the rows ask for, between one row and GetMaxHeight.
    int WantedHeight() const;
    // Pixel width of the widest group's columns and the scroll bar, at least 150.
    int ContentWidth() const;

    // The qualification an object chosen at the top of the list needs: another schema or database
    // than the one in effect, or as the option addSchema asks.
    std::wstring QualifySelStr(PCacheObject obj, TQueryType mapType) const;

private:
    void Rebind();
    // Writes s in place of the typed filter (after it, with keepTyped: s continues it); appended
    // tells how many characters went in after s.
    bool WriteText(const std::wstring& s, bool keepTyped = false, int* appended = nullptr);
    // A browsing list: Right opens the selected row's next catalogue level, Left goes back one.
    bool BrowseLevel(bool down);
    void Rebuild();
    // Removes the letters typed since the list opened, before the caret.
    void DeleteTyped();
    TAssistData browseTop_; // the request the list opened with
};

// One visible line: button, image and text cells of the row it is bound to, and a column
// splitter after each text cell (its kids).
class TAPRow : public TPNGroup {
public:
    TAPRow(std::uint32_t code, TPNGroup* parent, TPNData data);
    TAPMap* map = nullptr;
    PCacheObject obj = nullptr;
    int row = -1;         // list row, -1 unbound
    std::uint8_t exp = 0; // 0 plain, 1 collapsed, 2 expanded, 3/4 headers, 5 checked, 6 unchecked, 9 line
    void Bind(int listRow);
    void _Paint(TPaintData& pd) override;
    void MouseDown(TMouseData& md) override;
    void MouseDblClick(TMouseData& md) override;
    // Hovering a checked row highlights its text in the editor; leaving takes it away.
    void SetMouseOver(bool val) override;
    // The texts of the cells (column 2 and beyond).
    std::wstring CellText(int col) const;
    // The text cells as painted: column and rectangle in panel coordinates.
    struct TCell {
        int col;
        TRect rect;
    };
    std::vector<TCell> TextCells() const;
    // The background the row is painted in: selected, hovered or the panel's.
    TColor Background() const;
    // One splitter per text cell, placed after it (hidden for separators and unbound rows).
    void PlaceSplitters();
};

// The thin line after a text column of a row (code 21); dragging it sets the column's width for
// every row of the group. In a section header it first blanks the pixels beside it in the row's
// background, so the caption reads as one text.
class TAPSplitter : public TPNSplitter {
public:
    static constexpr std::uint32_t kCode = 21;
    TAPSplitter(std::uint32_t code, TPNGroup* parent, TPNData data);
    int col = 2;         // the text column it ends
    bool isLast = false; // the row's last splitter
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override {}
    void MouseMove(TMouseData& md) override;
};

} // namespace qv
