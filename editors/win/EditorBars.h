// The tabbed editor's tool bars: a band at the top of the main window that holds the tool bars
// left to right, wrapping into a new row where the window is too narrow; its popup shows and
// hides each one. The editor's own commands draw their pictures in code, the engine's commands
// show the pictures of the engine's command table. The zoom box sits on the Main bar and the
// database-context box on the Database Context bar; their notifications reach the main window
// as WM_COMMAND like the buttons'.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editors/EditorRules.h"
#include "editors/EditorSettings.h"

namespace qv {

// Ids of the two boxes (their CBN_ notifications come with these).
constexpr UINT kZoomBoxId = 40390, kDbBoxId = 40391;

struct TBarButton {
    UINT id;     // 0: a separator; kZoomBoxId / kDbBoxId: the box
    int picture; // the editor's own picture (TEditorPicture), -1: the engine command's
    const wchar_t* hint;
    bool check = false; // a button that shows its command's check mark
};
struct TBarDef {
    const wchar_t* name;    // "ToolBarMain": the settings keys' stem
    const wchar_t* caption; // in the band's popup
    std::vector<TBarButton> buttons;
    bool visibleByDefault = true;
};

class TEditorBars {
public:
    TEditorBars(HWND owner, std::vector<TBarDef> defs);
    ~TEditorBars();
    TEditorBars(const TEditorBars&) = delete;
    TEditorBars& operator=(const TEditorBars&) = delete;

    HWND Band() const { return FBand; }
    // Places the tool bars in a band of this width; returns the band's height.
    int Layout(int width);
    // Each button's state from the caller (enabled, checked).
    void UpdateStates(const std::function<TCmdState(UINT id)>& state);
    HWND ZoomBox() const { return FZoom; }
    HWND DbBox() const { return FDb; }
    int BarCount() const { return static_cast<int>(FBars.size()); }
    HWND Bar(int i) const { return FBars[static_cast<size_t>(i)].wnd; }
    const TBarDef& Def(int i) const { return FBars[static_cast<size_t>(i)].def; }
    bool Visible(int i) const { return FBars[static_cast<size_t>(i)].visible; }
    void SetVisible(int i, bool on);
    // "<name>.Visible", "<name>.Top" (the row) and "<name>.Left" (the order in the row).
    void Load(const TEditorSettings& s);
    void Store(TEditorSettings& s) const;
    // The band's popup: one checked item per visible bar; the choice switches it.
    void Popup(POINT screen);
    // A button's hint given later (the engine's caption of its command) on every bar holding it.
    void SetHint(UINT id, const std::wstring& hint);
    // The hint a button of the command shows now (empty for none).
    std::wstring Hint(UINT id) const;

private:
    struct TBar {
        TBarDef def;
        HWND wnd = nullptr;
        bool visible = true;
        int row = 0, order = 0;
    };
    HWND FOwner, FBand = nullptr, FZoom = nullptr, FDb = nullptr;
    HIMAGELIST FImages = nullptr;
    std::vector<TBar> FBars;
    std::vector<int> FEngineSlots;       // image index of each engine picture, by id - 60894 (-1 none)
    std::map<UINT, std::wstring> FHints; // hints given later; the buttons point into them
    HFONT FFont = nullptr;
    void Create(TBar& bar);
    int PictureOf(const TBarButton& b);
};

// The editor's own pictures.
enum TEditorPicture {
    epNew,
    epOpen,
    epSave,
    epSaveAll,
    epUndo,
    epRedo,
    epCopy,
    epCut,
    epPaste,
    epDelete,
    epUnindent,
    epIndent,
    epWordWrap,
    epControlChars,
    epFolding,
    epFind,
    epFindAgain,
    epReplace,
    epWordNext,
    epWordPrior,
    epSplit,
    epPrint,
    epPreview,
    epSyncEdit,
    epPlay,
    epRecord,
    epStop,
    epCancel,
    epCount
};

} // namespace qv
