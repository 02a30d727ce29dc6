// The plain editor's one window: a memo of class "TqvUnicodeEdit" (an engine target of the
// product's own kind) filling the client area above a four-panel status bar, a main menu and a
// popup menu drawn by the menu painter, file open and save in the file's own encoding, find and
// replace, dropped files, and the embedded mode's care for the parent window.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "editors/plain/PlainRules.h"
#include "editors/plain/win/QVMenus.h"
#include "foundation/win/Subclass.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/Menus.h"

namespace qv {

class TfrmSearchDialog;

// The editors' display name: the application title and the first part of the window title.
extern const wchar_t* const kEditorDisplayName;

class TfrmScrivlet : public TForm {
public:
    explicit TfrmScrivlet(TComponent* owner);
    ~TfrmScrivlet() override;

    HWND Memo() const { return FMemo; }
    // The tool bar: Open, Save, Find, the clipboard, Undo and Redo, then one picture button per
    // engine command; the engine's buttons are enabled as the memo's command state says.
    HWND ToolBar() const { return FToolBar; }
    void RefreshToolBar();
    void InitGUI();
    // Sends the engine command to the memo; with wait, keeps the process responsive until no
    // other top-level window of it is visible.
    void QVCommand(int cmd, bool wait);
    void OpenFile(const std::wstring& fileName);
    // "Untitled" for a document without a file.
    std::wstring Filename() const { return FFilename.empty() ? L"Untitled" : FFilename; }
    void SetFilename(const std::wstring& name);
    TTextEncoding Encoding() const { return FEncoding; }
    bool Save();
    bool SaveAs();
    // Asks about unsaved changes: true when the caller may go on.
    bool AskKeepChanges();
    void RefreshStatus();
    void RefreshTitle();
    std::wstring StatusText(int panel) const;

    // The find and replace actions (Ctrl+F, Ctrl+R) and Find next (F3).
    void FindOrReplace(bool replace);
    void FindNext();
    TfrmSearchDialog* SearchDialog() const { return FSearch; }
    TPlainSearchOptions LastSearchOptions() const { return FLastSearchOptions; }
    // The memo's search and replace: how many matches it found or replaced (0: none).
    int SearchReplace(const std::wstring& find, const std::wstring& replace, TPlainSearchOptions o);

    // Embedded mode: the parent window and its process.
    HWND FParentWindow = nullptr;
    DWORD FParentPID = 0;
    bool FAppClosing = false;
    // Run at idle time (the program's loop): closes an embedded editor whose parent is gone.
    void CheckParent();
    void Embed(HWND parent);

    // What the form asks the user; tests answer instead. Returns a modal result.
    std::function<int(const std::wstring& text, TMsgDlgType type, TMsgDlgButtons buttons)> Ask;
    // Shows the search dialog modally; tests answer instead.
    std::function<int(TfrmSearchDialog&)> ShowSearch;
    // The save dialog: the file name chosen, empty when cancelled; tests answer instead.
    std::function<std::wstring()> AskSaveName;

    TMainMenu* MainMenu = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    void WndProc(TMessage& m) override;

protected:
    void CreateWnd() override;
    void BoundsChanged() override;

private:
    HWND FMemo = nullptr, FStatus = nullptr, FToolBar = nullptr;
    HIMAGELIST FToolImages = nullptr;
    void BuildToolBar();
    void ToolCommand(int id);
    void AskOpen();
    std::wstring FFilename;
    TTextEncoding FEncoding = teUtf8;
    bool FModified = false;
    int FLinesCount = 0, FLineNumberDigitsCount = 0, FLineNumberDigitWidth = 6;
    TPlainSearchOptions FLastSearchOptions = 0;
    TfrmSearchDialog* FSearch = nullptr;
    TCustomMenuPainter FMainPainter, FPopupPainter;
    bool FGuiReady = false;
    int FAppActivationgFlag = -1;

    void BuildMenus();
    void LayOut();
    void SetPanel(int panel, const std::wstring& text);
    void RefreshGutter();
    bool WriteFile();
    void ShowPopup(int x, int y);
    // The memo's messages the form answers, before the memo's own.
    LRESULT MemoMessage(TSubclass* sub, UINT msg, WPARAM wp, LPARAM lp);
    std::unique_ptr<TSubclass> FMemoSub;
};

} // namespace qv
