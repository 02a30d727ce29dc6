/*
 * Runs a plain SQL editor window: a Scintilla-based memo between a tool bar and a status bar, with
 * menus, file handling and search. The constructor creates the window, which builds the child
 * controls; InitGUI must follow, since it makes the menus and search dialog and then sets
 * FGuiReady, which lets memo notifications refresh the display. Menu items, tool buttons and
 * shortcuts end either in Scintilla messages or in WM_COMMAND messages that an engine attached to
 * the memo serves. The memo holds the text and the modified state, and the title, panels, gutter
 * and buttons are recomputed from it.
 */
#include "editors/plain/win/formScrivlet.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>

#include "Scintilla.h"
#include "attach/win/TargetIntf.h"
#include "attach/win/TargetMessages.h"
#include "exec/worker/ExecProtocol.h" // WM_APP_CONNCHANGED
#include "foundation/CommandTable.h"
#include "editors/plain/win/formSearchDialog.h"
#include "foundation/Errors.h"
#include "ui/MenuIcons.h"
#include "ui/win/MenuIconsWin.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/Errors.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Dialogs.h"

namespace qv {

const wchar_t* const kEditorDisplayName = L"Quorvane SQL Editor";

namespace {

// MemoMessage answers this message with the form's own address, which has a meaning only inside
// this process.
constexpr UINT WM_QV_SELFREF = 44990;

// The engine's commands the editor offers (its "Code" menu): caption and command; 0 a separator.
const struct {
    const wchar_t* caption;
    // One table feeds the tool bar, the Code menu and RefreshToolBar, so the row order is the
    // order of buttons and menu items. A command must lie between cmdBase and cmdLast, or
    // ToolCommand ignores its button.
    int command;
} kEngineCommands[] = {
    {L"Show Code Assistance", cmdShowAssistance},
    {L"-", 0},
    {L"Show SQL Reference", cmdShowSqlReference},
    {L"Show Code Structure", cmdShowCodeStructure},
    {L"Show Bird's Eye View", cmdShowBirdView},
    {L"-", 0},
    {L"Repository Browser", cmdRepositoryBrowser},
    {L"-", 0},
    {L"Format Code", cmdFormat},
    {L"Comment with --", cmdCommentLines},
    {L"Comment with /**/", cmdCommentBlock},
    {L"Uncomment", cmdUncomment},
    {L"-", 0},
    {L"Script Object DDL", cmdScriptDdl},
    {L"Script Table/View Data", cmdScriptData},
    {L"-", 0},
    {L"Check Spelling", cmdSpellingMenu},
    {L"Check SQL Syntax", cmdCheckSyntax},
    {L"-", 0},
    {L"Execute SQL Code", cmdExecute},
    {L"Execute Code (Multi-Server)", cmdExecuteMultiServer},
    {L"Show SQL History", cmdSqlHistory},
    {L"Schedule SQL", cmdScheduleSql},
    {L"Show Execution Plan", cmdExecutionPlan},
    {L"-", 0},
    {L"Import From Excel", cmdImportExcel},
    {L"Bulk SQL Code Generator", cmdCodeGenerator},
    {L"Test Data Generator", cmdTestDataGenerator},
    {L"Unit Tests", cmdUnitTests},
    {L"-", 0},
    {L"Compare Code", cmdCompareCode},
    {L"Jump to Matching Bracket", cmdJumpToBracket},
};

std::wstring AnsiDecode(const std::string& b) {
    // The conversion call fails on a length of 0, so empty input is answered here. Otherwise the
    // first call measures and the second fills a string of exactly that size.
    if (b.empty()) return {};
    std::wstring w(std::size_t(::MultiByteToWideChar(CP_ACP, 0, b.data(), int(b.size()), nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, b.data(), int(b.size()), w.data(), int(w.size()));
    return w;
}

// Sets lossy when some character has no exact place in the ANSI code page; WriteFile relies on
// this to change the file to UTF-8. WC_NO_BEST_FIT_CHARS matters here: without it a look-alike is
// put in silently, such as A for U+0100 in code page 1252, and the loss would go unreported.
std::string AnsiEncode(const std::wstring& w, bool& lossy) {
    lossy = false;
    if (w.empty()) return {};
    BOOL used = FALSE;
    std::string b(std::size_t(::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), int(w.size()), nullptr, 0,
                                                    nullptr, &used)),
                  '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), int(w.size()), b.data(), int(b.size()), nullptr,
                          &used);
    lossy = used != FALSE;
    return b;
}

LRESULT Sci(HWND memo, UINT m, WPARAM w = 0, LPARAM l = 0) { return ::SendMessageW(memo, m, w, l); }

// Another visible top-level window of this process than `except`.
bool OtherWindowVisible(HWND except) {
    struct TFind {
        HWND except;
        bool found;
    } f{except, false};
    ::EnumWindows(
        [](HWND w, LPARAM lp) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<TFind*>(lp);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(w, &pid);
            if (pid == ::GetCurrentProcessId() && w != f->except && ::IsWindowVisible(w)) {
                f->found = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

void LogOpenFailure(const std::wstring& text,
                    const std::function<int(const std::wstring&, TMsgDlgType, TMsgDlgButtons)>& ask) {
    using TLogErrorW = void(WINAPI*)(const wchar_t*, int);
    // The logger is looked up at run time, so the editor still works when the library or its
    // export cannot be found; the message box then takes its place.
    if (auto log = reinterpret_cast<TLogErrorW>(GetDllProc(CoreLibName, GetDataDir(), "LogErrorW"))) {
        log(text.c_str(), 1);
        return;
    }
    // Without the core library the user still learns why the editor is empty.
    ask(text, mtError, TMsgDlgButtons{mbOK});
}

} // namespace

TfrmScrivlet::TfrmScrivlet(TComponent* owner) : TForm(owner) {
    // These three callbacks hold every question this constructor sets up as a default. They are
    // plain members, so a caller can replace them after construction and run the same code without
    // dialogs.
    Ask = [](const std::wstring& text, TMsgDlgType type, TMsgDlgButtons buttons) {
        return MessageDlg(text, type, buttons);
    };
    ShowSearch = [](TfrmSearchDialog& d) { return d.ShowModal(); };
    AskSaveName = [this] {
        TSaveDialog d(this);
        d.FDefaultExt = L"sql";
        d.FFilter = L"SQL files (*.sql)|*.sql|All files|*.*";
        d.FOptions.Include(ofOverwritePrompt);
        d.FFileName = FFilename;
        return d.Execute() ? d.FFileName : std::wstring();
    };
    SetCaption(kEditorDisplayName);
    SetPosition(poDefaultPosOnly);
    // Creates the window now, which runs CreateWnd of this class, so the memo and bars exist
    // before the client size is set and BoundsChanged lays them out.
    HandleNeeded();
    SetClientWidth(835);
    SetClientHeight(507);
    // A false answer keeps the window open, so cancelling the question, cancelling the save dialog
    // or failing to write the file all stop the close.
    OnCloseQuery = [this](TObject*, bool& canClose) { canClose = AskKeepChanges(); };
}

TfrmScrivlet::~TfrmScrivlet() {
    // A tool bar does not destroy the image list given to it, so the form does.
    if (FToolImages) ::ImageList_Destroy(FToolImages);
}

namespace {

// The editing buttons: command ids of the tool bar's own, before the engine's numbers.
enum : int { tbOpen = 100, tbSave, tbFind, tbCopy, tbCut, tbPaste, tbDelete, tbUndo, tbRedo };

// A command's 16 x 16 picture on white (the menu icon of its kind), or nullptr.
HBITMAP CommandPicture(int cmd) {
    const int row = FindMenuCmd(std::uint32_t(cmd));
    const wchar_t* stem = row >= 0 ? MenuCmdItems[row].imageName : nullptr;
    const int kind = stem ? MenuIconKindOf(stem) : -1;
    return kind < 0 ? nullptr : MenuIconOnWhite(kind, 0);
}

} // namespace

void TfrmScrivlet::AskOpen() {
    // The question comes before the file dialog, so a user who cancels it keeps the text and never
    // sees the dialog.
    if (!AskKeepChanges()) return;
    TOpenDialog d(this);
    d.FDefaultExt = L"sql";
    d.FFilter = L"SQL files (*.sql)|*.sql|All files|*.*";
    if (d.Execute()) OpenFile(d.FFileName);
}

void TfrmScrivlet::BuildToolBar() {
    FToolBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                                 WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_NODIVIDER, 0,
                                 0, 0, 0, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!FToolBar) return;
    ::SendMessageW(FToolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The list must be attached to the tool bar before TB_LOADIMAGES, which adds the standard
    // pictures to the attached list. The engine pictures are appended later, so their indexes come
    // from ImageList_AddMasked and not from the standard numbering.
    FToolImages = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 40, 8);
    ::SendMessageW(FToolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FToolImages));
    const int std0 = int(::SendMessageW(FToolBar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, LPARAM(HINST_COMMCTRL)));
    ::SendMessageW(FToolBar, TB_SETMAXTEXTROWS, 0, 0); // the captions are the tips
    std::vector<TBBUTTON> buttons;
    const auto add = [&](int id, int image, const wchar_t* caption) {
        TBBUTTON b{};
        // For a separator this field is not a picture index but its width in pixels, here 8.
        b.iBitmap = id ? image : 8;
        b.idCommand = id;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = id ? BTNS_BUTTON : BTNS_SEP;
        b.iString = id ? reinterpret_cast<INT_PTR>(caption) : 0;
        buttons.push_back(b);
    };
    add(tbOpen, std0 + STD_FILEOPEN, L"Open");
    add(tbSave, std0 + STD_FILESAVE, L"Save");
    add(0, 0, nullptr);
    add(tbFind, std0 + STD_FIND, L"Find");
    add(0, 0, nullptr);
    add(tbCopy, std0 + STD_COPY, L"Copy");
    add(tbCut, std0 + STD_CUT, L"Cut");
    add(tbPaste, std0 + STD_PASTE, L"Paste");
    add(tbDelete, std0 + STD_DELETE, L"Delete");
    add(0, 0, nullptr);
    add(tbUndo, std0 + STD_UNDO, L"Undo");
    add(tbRedo, std0 + STD_REDOW, L"Redo");
    add(0, 0, nullptr);
    for (const auto& c : kEngineCommands) {
        if (!c.command) {
            add(0, 0, nullptr);
            continue;
        }
        // A command without a picture still gets its button, so it stays reachable through the
        // tool bar.
        int image = I_IMAGENONE;
        if (HBITMAP pic = CommandPicture(c.command)) {
            // White becomes the transparent colour, which is why CommandPicture draws on white.
            // The image list keeps its own copy, so the bitmap is deleted right after.
            image = ::ImageList_AddMasked(FToolImages, pic, RGB(255, 255, 255));
            ::DeleteObject(pic);
        }
        add(c.command, image, c.caption);
    }
    ::SendMessageW(FToolBar, TB_ADDBUTTONSW, WPARAM(buttons.size()), reinterpret_cast<LPARAM>(buttons.data()));
    ::SendMessageW(FToolBar, TB_AUTOSIZE, 0, 0);
}

void TfrmScrivlet::ToolCommand(int id) {
    switch (id) {
        case tbOpen:
            AskOpen();
            break;
        case tbSave:
            Save();
            break;
        case tbFind:
            FindOrReplace(false);
            break;
        case tbCopy:
            Sci(FMemo, SCI_COPY);
            break;
        case tbCut:
            Sci(FMemo, SCI_CUT);
            break;
        case tbPaste:
            Sci(FMemo, SCI_PASTE);
            break;
        case tbDelete:
            Sci(FMemo, SCI_CLEAR);
            break;
        case tbUndo:
            Sci(FMemo, SCI_UNDO);
            break;
        case tbRedo:
            Sci(FMemo, SCI_REDO);
            break;
        default:
            // Numbers outside the engine's range are dropped here. The command is sent without
            // waiting, so the tool bar does not block on what the engine opens.
            if (id >= int(cmdBase) && id <= int(cmdLast)) QVCommand(id, false);
            break;
    }
}

void TfrmScrivlet::RefreshToolBar() {
    if (!FToolBar) return;
    // Copy, Cut and Delete need a selection. Without one SCI_CLEAR would delete the character
    // after the caret, so the Delete button is switched off then.
    const bool sel = Sci(FMemo, SCI_GETSELECTIONEMPTY) == 0;
    const auto enable = [&](int id, bool on) {
        ::SendMessageW(FToolBar, TB_ENABLEBUTTON, WPARAM(id), MAKELONG(on, 0));
    };
    enable(tbCopy, sel);
    enable(tbCut, sel);
    enable(tbDelete, sel);
    enable(tbUndo, Sci(FMemo, SCI_CANUNDO) != 0);
    enable(tbRedo, Sci(FMemo, SCI_CANREDO) != 0);
    for (const auto& c : kEngineCommands) {
        if (!c.command) continue;
        // The engine attached to the memo answers for its commands (0 without it: off); 4 is
        // "disabled", and 8 over the base value "checked".
        const LRESULT r = ::SendMessageW(FMemo, WM_APP_COMMANDSTATE, WPARAM(c.command), 0);
        // For example, 1 gives enabled and unchecked, 4 gives disabled, and 9 gives enabled and
        // checked because 9 - 1 has the bit 8. The test r >= 1 in the check state is needed too:
        // for 0 the difference is -1, in which the bit 8 is also set, and a button without an
        // engine would look checked.
        enable(c.command, r >= 1 && r != 4);
        ::SendMessageW(FToolBar, TB_CHECKBUTTON, WPARAM(c.command), MAKELONG(r >= 1 && ((r - 1) & 8) != 0, 0));
    }
}

void TfrmScrivlet::CreateWnd() {
    TForm::CreateWnd();
    // The static makes the registration run once per process, however many editor windows are
    // created. It must come before the memo, whose window class it provides.
    static const bool registered = RegisterSynMemoClasses();
    (void)registered;
    FMemo = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvUnicodeEdit", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, 0, 0, 100, 100, Handle(),
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    FStatus = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, Handle(),
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // These are right edges, not widths, so the panels are 80, 60, 50 and 200 pixels wide: caret
    // position, modified mark, insert mode and progress text.
    const int parts[] = {80, 140, 190, 390};
    ::SendMessageW(FStatus, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    BuildToolBar();
    // The subclass needs the finished memo window, and from here on the memo's messages pass
    // through MemoMessage first.
    FMemoSub = std::make_unique<TSubProc>(
        FMemo, [this](TSubclass* sub, UINT msg, WPARAM wp, LPARAM lp) { return MemoMessage(sub, msg, wp, lp); });
    // Turns off Scintilla's built-in context menu, because the form shows its own one on
    // WM_CONTEXTMENU.
    Sci(FMemo, SCI_USEPOPUP, SC_POPUP_NEVER);
    LayOut();
}

void TfrmScrivlet::BoundsChanged() {
    TForm::BoundsChanged();
    LayOut();
}

void TfrmScrivlet::LayOut() {
    // A bounds change can arrive before CreateWnd has made the children. It is ignored then, since
    // CreateWnd ends with a layout of its own.
    if (!FMemo || !FStatus) return;
    ::SendMessageW(FStatus, WM_SIZE, 0, 0);
    // Both bars place and size themselves first, the status bar on WM_SIZE and the tool bar on
    // TB_AUTOSIZE, and are measured afterwards. The memo gets the rest: with a client height of
    // 507, a tool bar of 28 and a status bar of 23 it is 456 high. In a very low window the height
    // stops at 0.
    RECT c{}, s{};
    ::GetClientRect(Handle(), &c);
    ::GetWindowRect(FStatus, &s);
    int top = 0;
    if (FToolBar) {
        ::SendMessageW(FToolBar, TB_AUTOSIZE, 0, 0);
        RECT t{};
        ::GetWindowRect(FToolBar, &t);
        top = t.bottom - t.top;
    }
    ::MoveWindow(FMemo, 0, top, c.right, std::max<LONG>(0, c.bottom - (s.bottom - s.top) - top), TRUE);
}

LRESULT TfrmScrivlet::MemoMessage(TSubclass* sub, UINT msg, WPARAM wp, LPARAM lp) {
    // The message is not used up here; it still goes on to the memo below.
    if (msg == WM_APP_CONNCHANGED) RefreshTitle();
    if (msg == WM_APP_TEXTCHANGED && FGuiReady) {
        // The memo handles the change first, so the line count and caret position read afterwards
        // belong to the new text. The qualified call skips virtual dispatch and so does not enter
        // an override of WndProc again.
        const LRESULT r = sub->TSubclass::WndProc(msg, wp, lp);
        RefreshGutter();
        RefreshStatus();
        return r;
    }
    if (msg == WM_QV_SELFREF) return reinterpret_cast<LRESULT>(this); // this process only
    return sub->TSubclass::WndProc(msg, wp, lp);
}

void TfrmScrivlet::BuildMenus() {
    MainMenu = new TMainMenu(this);
    // The form is the owner of the new items. An empty run leaves OnClick unset, as for separators
    // and the top-level captions.
    const auto add = [this](TMenuItem* parent, const wchar_t* caption, TShortCut sc, std::function<void()> run) {
        auto* item = new TMenuItem(this);
        item->FCaption = caption;
        item->FShortCut = sc;
        if (run) item->OnClick = [run](TObject*) { run(); };
        parent->Add(item);
        return item;
    };
    const auto top = [&](const wchar_t* caption) { return add(MainMenu->Items(), caption, 0, nullptr); };
    TMenuItem* file = top(L"&File");
    add(file, L"&Open...", scCtrl | 'O', [this] { AskOpen(); });
    add(file, L"Save &As...", 0, [this] { SaveAs(); });
    add(file, L"&Save", scCtrl | 'S', [this] { Save(); });
    add(file, L"-", 0, nullptr);
    add(file, L"&Close", 0, [this] { Close(); });
    // Fills both the Edit menu and the popup menu. With keys false the items carry no shortcut, so
    // each key combination belongs to one item. WndProc finds the items to grey by these exact
    // captions, so a changed caption must be changed there as well.
    const auto editItems = [&](TMenuItem* parent, bool keys) {
        add(parent, L"&Undo", keys ? scCtrl | 'Z' : 0, [this] { Sci(FMemo, SCI_UNDO); });
        add(parent, L"&Redo", keys ? scCtrl | 'Y' : 0, [this] { Sci(FMemo, SCI_REDO); });
        add(parent, L"-", 0, nullptr);
        add(parent, L"&Copy", keys ? scCtrl | 'C' : 0, [this] { Sci(FMemo, SCI_COPY); });
        add(parent, L"Cu&t", keys ? scCtrl | 'X' : 0, [this] { Sci(FMemo, SCI_CUT); });
        add(parent, L"&Paste", keys ? scCtrl | 'V' : 0, [this] { Sci(FMemo, SCI_PASTE); });
        add(parent, L"&Delete", 0, [this] { Sci(FMemo, SCI_CLEAR); });
        add(parent, L"-", 0, nullptr);
        add(parent, L"Select &All", keys ? scCtrl | 'A' : 0, [this] { Sci(FMemo, SCI_SELECTALL); });
    };
    editItems(top(L"&Edit"), true);
    TMenuItem* search = top(L"&Search");
    add(search, L"&Find", scCtrl | 'F', [this] { FindOrReplace(false); });
    add(search, L"&Replace", scCtrl | 'R', [this] { FindOrReplace(true); });
    add(search, L"Find next", VK_F3, [this] { FindNext(); });
    TMenuItem* help = top(L"&Help");
    add(help, L"User's Guide...", 0, [] {
        ::ShellExecuteW(nullptr, L"open", (GetAppDir() + L"Quorvane.pdf").c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    });
    add(help, L"-", 0, nullptr);
    add(help, L"About", 0,
        [this] { Ask(std::wstring(kEditorDisplayName) + L" (Standard)", mtInformation, TMsgDlgButtons{mbOK}); });
    // Added at run time; the engine attached in this process serves the command.
    add(help, L"Options", 0, [this] { ::SendMessageW(FMemo, WM_COMMAND, cmdOptions, 0); });
    TMenuItem* code = top(L"&Code");
    for (const auto& c : kEngineCommands) {
        // The number is copied so that the stored handler holds a value of its own and does not
        // depend on the loop's reference. For a separator it is 0 and no handler is set.
        const int cmd = c.command;
        add(code, c.caption, 0, cmd ? std::function<void()>([this, cmd] { QVCommand(cmd, false); }) : nullptr);
    }
    SetMenu(MainMenu);

    PopupMenu = new TPopupMenu(this);
    editItems(PopupMenu->Items(), false);
}

void TfrmScrivlet::InitGUI() {
    FSearch = new TfrmSearchDialog(this);
    BuildMenus();
    FMainPainter.MarginY = FPopupPainter.MarginY = 2;
    FMainPainter.GutterWidth = FPopupPainter.GutterWidth = 12;
    // The painter needs the native menu handle, so this must come after BuildMenus has attached
    // the menu to the window.
    FMainPainter.Init(MainMenu, ::GetMenu(Handle()));
    ::DrawMenuBar(Handle());
    SetFilename(L"");
    FLineNumberDigitWidth = 6;
    Sci(FMemo, SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>("Courier New"));
    Sci(FMemo, SCI_STYLESETSIZE, STYLE_DEFAULT, 10);
    Sci(FMemo, SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    SetMemoSqlLexer(FMemo, sdTSql);
    // The plain editor's own colours (0x00BBGGRR): keywords, strings, comments, identifiers,
    // numbers, system variables.
    const struct {
        int style;
        // The byte order puts blue highest, so 0x800000 is dark blue, 0x808000 is teal and
        // 0x000080 is dark red.
        COLORREF color;
    } colors[] = {{ssKeyword, 0x800000},    {ssString, 0x808000}, {ssComment, 0x008000},
                  {ssIdentifier, 0x000000}, {ssNumber, 0x000080}, {ssVariable, 0xFF00FF}};
    for (const auto& c : colors) Sci(FMemo, SCI_STYLESETFORE, WPARAM(c.style), LPARAM(c.color));
    Sci(FMemo, SCI_SETSELFORE, 1, LPARAM(::GetSysColor(COLOR_WINDOW)));
    Sci(FMemo, SCI_SETSELBACK, 1, LPARAM(::GetSysColor(COLOR_MENUHILIGHT)));
    // Emptying the text, the undo buffer and the save point together gives a new document that
    // counts as unmodified and has nothing to undo.
    Sci(FMemo, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Sci(FMemo, SCI_EMPTYUNDOBUFFER);
    Sci(FMemo, SCI_SETSAVEPOINT);
    ::DragAcceptFiles(Handle(), TRUE);
    // Set last: until now MemoMessage and WM_NOTIFY skip their refreshes, so setting up the memo
    // does not update a half-built window. The two calls below make up for what was skipped.
    FGuiReady = true;
    RefreshGutter();
    RefreshStatus();
}

void TfrmScrivlet::SetPanel(int panel, const std::wstring& text) {
    if (!FStatus) return;
    const std::wstring shown = panel < 3 ? L"\t" + text : text; // all but the last centred
    ::SendMessageW(FStatus, SB_SETTEXTW, WPARAM(panel), reinterpret_cast<LPARAM>(shown.c_str()));
    // The progress panel is written just before long work, so waiting messages are handled here to
    // get it painted. Handlers of this form can therefore run in the middle of OpenFile and
    // WriteFile, at each call that sets this panel.
    if (panel == 3) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

std::wstring TfrmScrivlet::StatusText(int panel) const {
    wchar_t buf[256] = {};
    const LRESULT r = ::SendMessageW(FStatus, SB_GETTEXTW, WPARAM(panel), reinterpret_cast<LPARAM>(buf));
    // The low word of the reply is the text length, held to 255 so that it never exceeds the
    // buffer without its terminator. The tab that SetPanel put in front for centring is taken off
    // again.
    std::wstring s(buf, std::min<std::size_t>(LOWORD(r), 255));
    if (!s.empty() && s[0] == L'\t') s.erase(0, 1);
    return s;
}

void TfrmScrivlet::RefreshGutter() {
    // Two early exits keep this cheap enough to run on edits: one when the line count is
    // unchanged, one when the number of digits is. Going from 98 to 99 lines leaves the margin
    // alone, while reaching 100 needs a third digit and widens it.
    const int count = std::max(1, int(Sci(FMemo, SCI_GETLINECOUNT)));
    if (count == FLinesCount) return;
    FLinesCount = count;
    // A digit width of 1 with the fixed 10 taken off leaves the digit count itself.
    const int digits = PlainGutterWidth(count, 1) - 10;
    if (digits == FLineNumberDigitsCount) return;
    FLineNumberDigitsCount = digits;
    Sci(FMemo, SCI_SETMARGINWIDTHN, 0, PlainGutterWidth(count, FLineNumberDigitWidth));
}

void TfrmScrivlet::RefreshTitle() {
    std::wstring conn;
    // Without an attached engine the reply is 0 and the title is built with an empty connection
    // part.
    if (auto* t = reinterpret_cast<ITargetIntf*>(::SendMessageW(FMemo, WM_APP_GETTARGETINTF, 0, 0))) {
        if (BSTR info = t->GetConnInfo(true)) {
            // The length is taken from the string itself, and the string belongs to this method,
            // which must free it after copying.
            conn.assign(info, ::SysStringLen(info));
            ::SysFreeString(info);
        }
    }
    SetCaption(PlainEditorTitle(kEditorDisplayName, conn, FFilename));
}

void TfrmScrivlet::RefreshStatus() {
    const LRESULT pos = Sci(FMemo, SCI_GETCURRENTPOS);
    const LRESULT line = Sci(FMemo, SCI_LINEFROMPOSITION, WPARAM(pos));
    const LRESULT col = Sci(FMemo, SCI_GETCOLUMN, WPARAM(pos));
    SetPanel(0, std::to_wstring(col + 1) + L":" + std::to_wstring(line + 1));
    FModified = Sci(FMemo, SCI_GETMODIFY) != 0;
    SetPanel(1, FModified ? L"Modified" : L"");
    SetPanel(2, Sci(FMemo, SCI_GETOVERTYPE) ? L"OVER" : L"INS");
    RefreshTitle();
    RefreshToolBar();
}

void TfrmScrivlet::SetFilename(const std::wstring& name) {
    const auto a = name.find_first_not_of(L" \t"), b = name.find_last_not_of(L" \t");
    // Blanks and tabs at both ends are cut: two blanks, a.sql and one blank give a = 2 and b = 6,
    // so five characters are kept. A name of nothing but blanks becomes empty, which makes the
    // document untitled.
    FFilename = a == std::wstring::npos ? std::wstring() : name.substr(a, b - a + 1);
    RefreshTitle();
}

void TfrmScrivlet::OpenFile(const std::wstring& fileName) {
    // The old text goes first, so a file that cannot be read leaves an empty memo and not the
    // former document.
    Sci(FMemo, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Sci(FMemo, SCI_EMPTYUNDOBUFFER);
    SetPanel(3, L"Opening file...");
    std::string bytes;
    bool ok = LoadFileBytes(fileName, bytes);
    if (ok) {
        // The encoding found here is kept, and WriteFile uses it to save the file in the form it
        // was read.
        FEncoding = DetectTextEncoding(bytes);
        const std::wstring text = DecodeText(bytes, FEncoding, AnsiDecode);
        // An empty file counts as opened whatever the memo replies to the empty text.
        ok = ::SendMessageW(FMemo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0 || text.empty();
        SetPanel(3, L"Ready");
    }
    if (!ok) {
        SetPanel(3, L"Error");
        LogOpenFailure(L"Cannot open file " + fileName, Ask);
    }
    // The loaded text becomes the unmodified state, and undo cannot go back to the empty memo from
    // before loading.
    Sci(FMemo, SCI_SETSAVEPOINT);
    Sci(FMemo, SCI_EMPTYUNDOBUFFER);
    // A file that could not be read stays untitled: Save must not overwrite it with nothing.
    SetFilename(ok ? fileName : std::wstring());
    if (!ok) FEncoding = teUtf8Bom;
    FModified = false;
    // No line count equals 0, so this forces RefreshGutter past its first exit.
    FLinesCount = 0;
    RefreshGutter();
    RefreshStatus();
}

bool TfrmScrivlet::WriteFile() {
    SetPanel(3, L"Saving file...");
    const std::wstring text = MemoText(FMemo);
    std::string bytes;
    // Characters the ANSI code page cannot hold are kept: such a file is written as UTF-8.
    if (!EncodeText(text, FEncoding, AnsiEncode, bytes)) {
        // The change of encoding stays, so later saves of this document are UTF-8 too.
        FEncoding = teUtf8Bom;
        EncodeText(text, FEncoding, AnsiEncode, bytes);
    }
    const std::string problem = SaveFileWhole(FFilename, bytes);
    SetPanel(3, L"Ready");
    if (!problem.empty()) {
        Ask(L"Cannot save file " + FFilename + L": " + DecodeUtf8(problem), mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    // Reached only after a successful write. After a failure the document still counts as
    // modified, and closing asks about it again.
    Sci(FMemo, SCI_SETSAVEPOINT);
    RefreshStatus();
    return true;
}

bool TfrmScrivlet::Save() { return FFilename.empty() ? SaveAs() : WriteFile(); }

bool TfrmScrivlet::SaveAs() {
    const std::wstring name = AskSaveName();
    if (name.empty()) return false;
    // The name must be set first, because WriteFile takes its target from FFilename.
    SetFilename(name);
    return WriteFile();
}

bool TfrmScrivlet::AskKeepChanges() {
    if (!Sci(FMemo, SCI_GETMODIFY)) return true;
    switch (Ask(L"Save changes to " + Filename() + L"?", mtConfirmation, mbYesNoCancel)) {
        case mrYes:
            // The answer is the outcome of the save, not just the user's choice: a cancelled name
            // dialog or a failed write gives false and the caller must stop.
            return Save();
        case mrNo:
            return true;
        default:
            return false;
    }
}

void TfrmScrivlet::QVCommand(int cmd, bool wait) {
    ::SendMessageW(FMemo, WM_COMMAND, WPARAM(cmd), 0);
    if (!wait) return;
    do {
        // Each round handles messages for at least five seconds (501 steps with a sleep of 10 ms)
        // before it looks for other windows. This gives the command time to open its window; an
        // immediate look could find none and end the wait too early.
        for (int step = 0; step <= 5000; step += 10) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            ::Sleep(10);
        }
    } while (OtherWindowVisible(Handle()));
}

void TfrmScrivlet::Embed(HWND parent) {
    // With an invalid parent nothing changes: the editor stays a top-level window and CheckParent
    // has nothing to watch.
    if (!parent || !::IsWindow(parent)) return;
    RECT c{};
    ::GetClientRect(parent, &c);
    // The styles must change before SetParent, which does not turn a popup into a child window by
    // itself. Dropping WS_EX_APPWINDOW takes away the forced task bar button. A margin of 80 is
    // left on each side, so a parent area of 1000 by 700 gives an editor of 840 by 540.
    HWND me = Handle();
    ::SetWindowLongPtrW(me, GWL_EXSTYLE, ::GetWindowLongPtrW(me, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_APPWINDOW));
    ::SetWindowLongPtrW(me, GWL_STYLE, (::GetWindowLongPtrW(me, GWL_STYLE) & ~LONG_PTR(WS_POPUP)) | WS_CHILD);
    ::SetParent(me, parent);
    ::SetWindowPos(me, HWND_TOP, c.left + 80, c.top + 80, c.right - c.left - 160, c.bottom - c.top - 160,
                   SWP_SHOWWINDOW);
    FParentWindow = parent;
    ::GetWindowThreadProcessId(parent, &FParentPID);
    OnActivate = [this](TObject*) {
        if (!FParentWindow) return;
        // The counter starts at -1, so the first activation only brings it to 0. Later ones reach
        // 1 and raise the parent, then the editor. An activation caused by these calls themselves
        // finds the counter above 1 and does not raise the windows again.
        if (++FAppActivationgFlag == 1) {
            ::BringWindowToTop(FParentWindow);
            ::BringWindowToTop(Handle());
            ::SetFocus(FMemo);
        }
        FAppActivationgFlag = 0;
    };
}

void TfrmScrivlet::CheckParent() {
    // FAppClosing is set before Close, so idle calls that arrive during or after the closing stop
    // here and do not start it a second time.
    if (!FParentWindow || FAppClosing) return;
    DWORD pid = 0;
    // The process id stays 0 when the window no longer exists. Comparing it with the stored id
    // also catches a handle that Windows has given to another process since.
    if (::IsWindow(FParentWindow)) ::GetWindowThreadProcessId(FParentWindow, &pid);
    if (pid && pid == FParentPID) return;
    // The parent is gone (or its handle now names another process's window).
    FAppClosing = true;
    Close();
}

int TfrmScrivlet::SearchReplace(const std::wstring& find, const std::wstring& replace, TPlainSearchOptions o) {
    if (find.empty()) return 0;
    TSearchOptions so;
    so.text = PlainSearchPattern(find, o, so.regex);
    so.matchCase = (o & soMatchCase) != 0;
    // Whole words and searching backwards apply to plain text only; with a regular expression both
    // are switched off.
    so.wholeWord = (o & soWholeWord) && !(o & soRegularExpression);
    so.backward = (o & soBackwards) && !(o & soRegularExpression);
    DWORD s = 0, e = 0;
    ::SendMessageW(FMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    std::wstring text = MemoText(FMemo);
    std::size_t lo = 0, hi = text.size();
    if (o & soSelectedOnly) {
        lo = s;
        hi = e;
    }
    // Where the search starts: the scope's edge from home, else the caret (past the selection).
    std::size_t from = (o & soEntireScope) ? (so.backward ? hi : lo) : (so.backward ? s : e);
    // The caret can lie outside the selected scope, and the ranges passed to FindTextIn need a
    // start between lo and hi.
    from = std::clamp(from, lo, hi);
    const auto next = [&](TSearchMatch& m) {
        // Backwards searches from lo up to the start position, forwards from the start position up
        // to hi. The lambda reads from, hi and text by reference, so the loop below moves the
        // search by changing them.
        return so.backward ? FindTextIn(text, lo, from, so, m) : FindTextIn(text, from, hi, so, m);
    };
    TSearchMatch m;
    if (!(o & soReplace)) {
        if (!next(m)) return 0;
        ::SendMessageW(FMemo, EM_SETSEL, m.pos, m.pos + m.len);
        ::SendMessageW(FMemo, EM_SCROLLCARET, 0, 0);
        return 1;
    }
    int count = 0;
    bool all = (o & soReplaceAll) != 0;
    // Groups the replacements so that one undo takes them all back. Leave the loop with break and
    // not with return, because the group must be closed below.
    Sci(FMemo, SCI_BEGINUNDOACTION);
    while (next(m)) {
        ::SendMessageW(FMemo, EM_SETSEL, m.pos, m.pos + m.len);
        // Yes replaces this match and ends the run, No goes on to the next match, All replaces
        // this one and the rest without asking, and Cancel keeps what was done so far.
        if ((o & soPrompt) && !all) {
            ::SendMessageW(FMemo, EM_SCROLLCARET, 0, 0);
            const int answer = Ask(L"Replace this occurence of '" + find + L"'?", mtConfirmation,
                                   TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll});
            if (answer == mrCancel) break;
            if (answer == mrAll) all = true;
            if (answer == mrNo) {
                // A match can be empty with a regular expression, so going forwards moves at least
                // one character; otherwise the same spot would be found again.
                from = so.backward ? m.pos : m.pos + std::max<std::size_t>(m.len, 1);
                continue;
            }
        }
        const std::wstring with = ReplacementFor(text, m, so, replace);
        ::SendMessageW(FMemo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(with.c_str()));
        ++count;
        // The local copy gets the same change as the memo, so the positions stay right without
        // reading the whole text again. Replacing 5 characters at 10 by 2 gives delta = -3: an end
        // of 100 becomes 97 and the search goes on at 12. Starting behind the new text also keeps
        // a replacement of a by aa from finding its own result.
        text.replace(m.pos, m.len, with);
        const std::ptrdiff_t delta = std::ptrdiff_t(with.size()) - std::ptrdiff_t(m.len);
        hi = std::size_t(std::ptrdiff_t(hi) + delta);
        from = so.backward ? m.pos : m.pos + with.size();
        if (!all) break;
    }
    Sci(FMemo, SCI_ENDUNDOACTION);
    return count;
}

void TfrmScrivlet::FindOrReplace(bool replace) {
    TfrmSearchDialog& d = *FSearch;
    (replace ? d.ReplaceRadioButton : d.SearchRadioButton)->SetChecked(true);
    DWORD s = 0, e = 0;
    ::SendMessageW(FMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    // The dialog is filled from the selection if there is one, else from the word at the caret.
    // With neither, the previous search text stays.
    if (e > s) {
        d.FindTextComboBox->SetCaption(MemoText(FMemo).substr(s, e - s));
        d.SelectedRadioButton->SetChecked(true);
    } else {
        d.GlobalRadioButton->SetChecked(true);
        const LRESULT pos = Sci(FMemo, SCI_GETCURRENTPOS);
        const LRESULT a = Sci(FMemo, SCI_WORDSTARTPOSITION, WPARAM(pos), 1);
        const LRESULT b = Sci(FMemo, SCI_WORDENDPOSITION, WPARAM(pos), 1);
        if (b > a) {
            // The pointer leads into Scintilla's own UTF-8 buffer and is good only until the next
            // call to the memo, so the text is decoded at once.
            const auto* p = reinterpret_cast<const char*>(Sci(FMemo, SCI_GETRANGEPOINTER, WPARAM(a), b - a));
            d.FindTextComboBox->SetCaption(DecodeUtf8(std::string_view(p, std::size_t(b - a))));
        }
    }
    d.OperationChanged();
    d.OptionsChanged();
    const int result = ShowSearch(d);
    // mrYesToAll stands for replacing everything; any result but these two leaves the text and the
    // last search options as they were.
    if (result != mrOk && result != mrYesToAll) return;
    FLastSearchOptions = PlainSearchOptions(d.Choice(result == mrYesToAll));
    const std::wstring find = d.FindTextComboBox->GetText();
    int n = 0;
    try {
        n = SearchReplace(find, d.NewTextComboBox->GetText(), FLastSearchOptions);
    } catch (const ESearchPattern& err) {
        Ask(ExceptionText(err), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    if (n == 0) Ask(L"No further occurence of '" + find + L"' found.", mtInformation, TMsgDlgButtons{mbOK});
}

void TfrmScrivlet::FindNext() {
    TfrmSearchDialog& d = *FSearch;
    // F3 repeats from the state of the dialog's controls, and while neither operation is chosen it
    // does nothing. With an empty search text it opens the dialog instead.
    const bool replace = d.ReplaceRadioButton->Checked();
    if (!replace && !d.SearchRadioButton->Checked()) return;
    const std::wstring find = d.FindTextComboBox->GetText();
    if (find.empty()) return FindOrReplace(replace);
    int n = 0;
    try {
        n = SearchReplace(find, d.NewTextComboBox->GetText(), PlainFindNextOptions(FLastSearchOptions));
    } catch (const ESearchPattern& err) {
        Ask(ExceptionText(err), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    if (n == 0) Ask(L"No further occurence of '" + find + L"' found.", mtInformation, TMsgDlgButtons{mbOK});
}

void TfrmScrivlet::ShowPopup(int x, int y) {
    HMENU menu = PopupMenu->Items()->BuildPopup();
    FPopupPainter.Init(PopupMenu, menu);
    // TPM_RETURNCMD returns the chosen item and posts no command, so the menu can be destroyed
    // before the handler runs. A dismissed menu returns 0.
    const UINT id = UINT(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, Handle(), nullptr));
    ::DestroyMenu(menu);
    if (id) PopupMenu->DispatchCommand(id);
}

void TfrmScrivlet::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_MEASUREITEM: {
            auto& mis = *reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
            if (mis.CtlType == ODT_MENU && (FMainPainter.MeasureItem(Handle(), mis))) {
                m.Result = TRUE;
                return;
            }
            break;
        }
        case WM_DRAWITEM: {
            const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam);
            if (dis.CtlType == ODT_MENU && FMainPainter.DrawItem(dis)) {
                m.Result = TRUE;
                return;
            }
            break;
        }
        case WM_INITMENUPOPUP: {
            const bool sel = Sci(FMemo, SCI_GETSELECTIONEMPTY) == 0, modified = Sci(FMemo, SCI_GETMODIFY) != 0;
            HMENU menu = reinterpret_cast<HMENU>(m.WParam);
            for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
                // The popup menu is tracked with this window as owner, so its items arrive here as
                // well and are looked up second. Entries found in neither menu keep their state.
                TMenuItem* item = MainMenu->Items()->FindCommand(::GetMenuItemID(menu, i));
                if (!item) item = PopupMenu->Items()->FindCommand(::GetMenuItemID(menu, i));
                if (!item) continue;
                bool on = true;
                if (item->FCaption == L"Cu&t" || item->FCaption == L"&Copy" || item->FCaption == L"&Delete")
                    on = sel;
                else if (item->FCaption == L"&Undo" || item->FCaption == L"&Save")
                    on = modified;
                else if (item->FCaption == L"&Redo")
                    on = Sci(FMemo, SCI_CANREDO) != 0;
                else if (item->FCaption == L"&Paste")
                    on = Sci(FMemo, SCI_CANPASTE) != 0;
                ::EnableMenuItem(menu, UINT(i), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
            }
            break;
        }
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const NMHDR*>(m.LParam);
            if (n->hwndFrom == FMemo && FGuiReady) {
                // The notification may be read as Scintilla's larger structure only because the
                // sender was checked above.
                const auto* scn = reinterpret_cast<const SCNotification*>(m.LParam);
                // The number of added lines is negative after a deletion, so removed lines refresh
                // the gutter too.
                if (n->code == SCN_MODIFIED && scn->linesAdded) RefreshGutter();
                if (n->code == SCN_UPDATEUI || n->code == SCN_SAVEPOINTLEFT || n->code == SCN_SAVEPOINTREACHED) {
                    RefreshStatus();
                    if (n->code == SCN_UPDATEUI && (scn->updated & SC_UPDATE_V_SCROLL))
                        ::InvalidateRect(FMemo, nullptr, FALSE);
                }
            }
            break;
        }
        case WM_COMMAND:
            // A command from a control carries that control's window handle, while one from a menu
            // or shortcut carries 0. Those go on to the base class, which has the menu items.
            if (FToolBar && reinterpret_cast<HWND>(m.LParam) == FToolBar) {
                ToolCommand(int(LOWORD(m.WParam)));
                m.Result = 0;
                return;
            }
            break;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(m.WParam) == FMemo && PopupMenu) {
                // The screen position is signed. On a monitor left of the main one the low word
                // can be 0xFF38, which must be read as -200 and not as 65336.
                ShowPopup(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)));
                m.Result = 0;
                return;
            }
            break;
        case WM_DROPFILES: {
            HDROP drop = reinterpret_cast<HDROP>(m.WParam);
            // The index 0xFFFFFFFF asks for the number of files. Of several dropped files the
            // first one is opened, and its name is copied before DragFinish frees the data it
            // comes from.
            if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
                wchar_t name[261] = {};
                ::DragQueryFileW(drop, 0, name, 261);
                ::DragFinish(drop);
                OpenFile(name); // replaces the text without asking, as a drop does
            } else {
                ::DragFinish(drop);
            }
            break;
        }
        default:
            break;
    }
    TForm::WndProc(m);
}

} // namespace qv
