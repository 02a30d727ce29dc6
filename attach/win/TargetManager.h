// One attached host editor window (a "target"): the subclass on the window, the editor
// adapter, the target's preferences and completion manager, and the state that its window
// procedure, key handling, dispatcher and services share.
//
// Members owned by other features (dispatcher, command state, menus, connection context and
// string, statement at caret, smart keys, auto-correct, markers) are declared here and defined
// in those features' files; attach/win/TargetPending.cpp holds a call point for each one not
// built yet (it logs "<name>: command not available" and does nothing). A feature that defines
// one removes its call point there.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "attach/TargetHost.h"
#include "attach/TargetServices.h"
#include "attach/TargetTypes.h"
#include "foundation/prefs/PrefTypes.h" // TCallbackParm, TCallbackMsg, TExecState
#include "foundation/win/Subclass.h"
#include "foundation/CommandTable.h"
#include "attach/win/TargetMessages.h"     // the target window's private messages
#include "aids/tasklist/win/TaskChannel.h" // WM_APP_GOTOTASK, which the task list posts
#include "exec/worker/ExecProtocol.h" // WM_APP_AFTEREXECUTE, WM_APP_SEARCHWEB, WM_APP_EXECSTATE, WM_APP_CONNCHANGED, WM_APP_RESETBOOKMARK

namespace qv {

class TExecHistPan;
class TExecHistSite;

class TTargetList;
struct TExecMessage;
class TSyntaxBar;
class THyperHint;
struct TTrigCheck;
class TBookmarksList;
struct TTargetFeatures; // commands, menus, markers and auto-correct state (TargetCommands.cpp)
void DeleteTargetFeatures(TTargetFeatures* f);
class TTargetPref;
class TEditManager;
class TAssistManager;
class TAssistTarget;
void DeleteTargetAssist(TAssistTarget* a);
class ITargetCompletion;
struct ITargetIntf;
class TNonRectControl;
void FreeMenuIcon(TNonRectControl* c); // attach/win/EditorDocks.cpp

// WM_COPYDATA records a target accepts from other processes (dwData).
constexpr ULONG_PTR cdSearchWeb = 0x8113;      // UTF-16 text; search it as it is
constexpr ULONG_PTR cdExecuteSql = cmdExecute; // UTF-16 text: command cmdExecute with it

class TTargetManager : public TSubclass {
public:
    TTargetPref* pref = nullptr; // not owned
    TTargetList* list = nullptr;
    std::unique_ptr<TEditManager> edit; // the adapter reader; its ec is the adapter
    TTargetType code = tmBase;
    bool isPopVis = false;
    bool isMenuLoop = false;
    bool isKeyHook = false;
    UINT_PTR connHandle = 0;
    HWND ddlTrm = nullptr;
    int lastKey = 0;
    int idleSec = 0;
    bool synOff = false;
    TEditPos hiliBrack[6];
    uint32_t hiliBrackColor = 0;
    std::wstring hiliStr;
    LPARAM lastMouseMove = -1;
    TEditPos lastPos;
    bool connShared = false;
    bool ignoreLbUp = false;
    bool ignoreAltUp = false;
    bool isInval = false;
    int skipChar = 0;
    bool ignoreUICtx = false;
    bool noCtxMenu = false;
    bool refAssist = false;
    uint32_t changeCnt = 0;
    bool ignoreUvPa = false;
    TExecHistory execHistBuf;
    // The History pane of this editor (null when closed) and what it asks of this target.
    TExecHistPan* execHistPan = nullptr;
    std::unique_ptr<TExecHistSite> execHistSite;
    TEditPos prevAutoSel;
    TEditPos autoCorrPos;
    std::vector<TEditPos> spellArr; // misspelt ranges of the real-time check and of Check
    std::wstring autoCorrRepl;
    int uce_scrollX = 0;
    bool trg_suspend = false;
    std::wstring srcFileName;
    ITargetIntf* trmIntf = nullptr; // one reference held
    std::unique_ptr<TAssistManager> indAssist;
    TAssistManager* extAssist = nullptr; // lent by CreateRef's caller
    uint8_t ctxObjType = 0;
    bool refreshBm = false; // the bookmarks are laid out again at the next WM_SETFOCUS (set by who restored them)
    bool preferConnName = false;
    TExecState execState = estNone;
    uint32_t execStart = 0;
    std::unique_ptr<TTargetFeatures, void (*)(TTargetFeatures*)> features{nullptr, &DeleteTargetFeatures};
    std::unique_ptr<TTargetHost> cmdHost; // CmdHost()
    // What completion offers this target (the installed one when the target was made; not owned).
    ITargetCompletion* completion = nullptr;
    // What the completion manager sees of this target (attach/win/TargetAssist.cpp).
    std::unique_ptr<TAssistTarget, void (*)(TAssistTarget*)> assistTrm{nullptr, &DeleteTargetAssist};
    // The product's menu button over the editor, by the menuIconPos option.
    std::unique_ptr<TNonRectControl, void (*)(TNonRectControl*)> menuCtrl{nullptr, &FreeMenuIcon};
    // The code-reuse light bulb and the outdated-repository reminder (attach/win/LightBulb).
    std::unique_ptr<TNonRectControl, void (*)(TNonRectControl*)> lightBubble{nullptr, &FreeMenuIcon};
    std::unique_ptr<TNonRectControl, void (*)(TNonRectControl*)> ftsUpdInfo{nullptr, &FreeMenuIcon};

    TTargetManager(TTargetPref* pref, HWND wnd, TEditCode edCode, TTargetList* list);
    // A second target that shares ref's preferences, list and completion manager.
    static TTargetManager* CreateRef(TTargetManager* ref, HWND wnd, bool isDDL, TAssistManager* extAm);
    ~TTargetManager() override;

    static TTargetManager* Get(HWND trgWnd);

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual bool OnKeyPress(WORD key, LPARAM lPar);
    virtual void PopupTrack(UINT msg, bool remove);

    void SetPrefs(TTargetPref* p);
    TAssistManager* AssistMng() const;
    HWND TargetWnd() const;
    bool Suspended() const;
    std::wstring GetBatchDelim() const;
    // A request to the target's formatting manager (TFormatManager::Callback); null without
    // one. An exception is swallowed (null): for cpFormat the user is shown its text.
    const void* FormatCBack(TCallbackParm cpId, TCallbackMsg* cpVal);
    // Runs method on the window's thread (WM_APP_SYNCCALL); returns when it has run.
    void Synchronize(void (*method)(void* data), void* data);

    // The completion this target asks, null when it has none (none installed, or no completion
    // manager). Each request starts by resetting the editor's comment state, which the
    // completion manager then reads anew.
    ITargetCompletion* Assist();
    void UpdateCtxObjType();

    // Opens a file by the target's fileOpen option: 0 the product's editor (the connection by
    // its stored caption, never a password), 2 the host's own executable.
    void OpenFileInCurrentTarget(const std::wstring& full_path, const std::wstring& dbName);
    void OpenNewFile(const std::wstring& text, const std::wstring& filename, const std::wstring& dbname,
                     const std::wstring& connInfo);

    // Services.
    void SearchWeb(const std::wstring& txt, bool asIs);
    void AddExecItem(bool extern_);
    void SetExecStatus(int status, double bmark);
    // The History pane activated, or made when the editor has none.
    bool ShowExecHistory();
    // The whole editor text replaced, the syntax marks cleared.
    void SetText(const std::wstring& text);
    void AfterExecute();
    // WM_APP_GOTOTASK: bookmarks and task markers read again from the whole text; with a line
    // (0-based; negative none), that line in the middle and the caret at its column (both kept
    // inside the text).
    void GoToTask(int line, int column);
    // WM_APP_CONNPROPS: the stored connection of the completion manager, if any: its highlight
    // colour (colour) or the options dialog at it; a temporary connection is only warned of.
    void ConnProps(bool colour);
    // WM_APP_CANCLOSE: non-zero while a tool window is busy with this target or its connection.
    LRESULT CanClose();
    // The connection-context hint: shown for this editor now (unless it shares the host's
    // connection, the option is off, it is a DDL view, SQL*Plus, script or dialog editor, or its
    // window is hidden); updated for a focus, key or position message after the host.
    void ShowDbContext();
    void UpdateCtxHint(UINT msg, WPARAM wParam, LPARAM lParam);
    void ResetIdle();
    void StopSyntaxCheck(bool force);
    // The automatic selection (or deletion) of a "/*{ ... }*/" comment around the caret: 0 none,
    // 1 selected, 2 the same as last time, 3 deleted.
    int AutoDelCmt();
    void Invalidate();
    bool IsDestroyed() const;
    void SavePrefs();
    int GetSynCheck() const;
    int GetdbType() const;

    // The dispatcher and its neighbours (defined by their own features). CmdHost: what command
    // handlers see of this target (module/CmdHost.h), made with the target and published for
    // its window until the target goes; the modules' states of the target end with it.
    TTargetHost& CmdHost();
    INT_PTR DoCmd(int cmd, INT_PTR lPar);
    void PostCmd(UINT_PTR cmd, INT_PTR lPar);
    void ExecuteSQL(const std::wstring& sql);
    // Runs a command (cmdShowObjectDdl DDL, cmdShowData data, cmdObjectInfo information, cmdEditObject edit ...) on a catalogue
    // object through the completion manager (attach/win/TargetHover.cpp).
    void ExecObjCmd(int cmd, void* pObj);
    int PopupGetState(int cmd, bool forMenu);
    // A new Windows popup of the product menu for this target (owner-drawn items); the caller
    // destroys it.
    HMENU ProductPopup();
    void PopupUpdateTopMenu(bool remove, bool focusChange);
    bool SmartHomeEnd(WORD key);
    bool SmartUndo(UINT msg);
    void AutoCorrect(WORD key);
    // reset: a pending correction offer is dropped; otherwise it is applied.
    void AutoCorrectName(bool reset);
    THyperHint* AutoCorrHint(); // the notice or offer shown last, or nullptr
    void ShiftMarkers(void* change);
    // The bookmark filter before the host: bookmarks follow the edit the message is about to make.
    void BookmarksPreWndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The target's bookmark list, or nullptr while it has none; create makes it.
    TBookmarksList* Bookmarks(bool create);
    std::wstring GetConnInfo(bool dispOnly, const std::wstring& dbName);
    void SetConnInfo(const std::wstring& info);
    // The connection the host's window names (attach/win/TargetConn.cpp): 0 nothing changed,
    // 1 the database, 2 the server; conn is written when above 0.
    int GetDbContext(class TConnectPref* conn, bool checkOnly);
    HWND GetCaptionWnd() const;
    std::wstring GetDocumentName(bool fullPath) const;
    void SetdbType(int value);
    // WM_APP_SETCONNECTION: the host hands over its connection: a handle of kind `kind` (a
    // TDcType), or with kind 100 its IDbManager object; the target's kind becomes dbKind and
    // the completion manager connects through it. True when connected.
    bool SetHostConnection(UINT_PTR handle, int dbKind, unsigned kind);
    TTargetPrefSel trgPrefSel; // the target's own choice of option groups
    void ArmContextMenuHook(bool remove);
    // The indicator bar over the syntax and task markers (attach/win/TargetCommands.cpp): the
    // markers changed (a bar made when shown and none), shown or hidden, placed with the editor.
    void ResetSynArr(bool isTrunc, bool isShow);
    // Bookmark comments and task markers of text, whose first line is line, added to the marks
    // (notesOnly: the task markers only).
    void ScanBookmarks(const std::wstring& text, int line, bool notesOnly);
    void ShowSynBar(bool show);
    void SynBarAdjust();
    std::vector<TExecMessage>& SynArr();
    TSyntaxBar* SynBar();
    // The background checker's commands to the target window (WM_COMMAND 30720 to 30754): a
    // check's messages (a parked message list, taken over), the end of a check, too slow, its
    // trigger checks (lent for the call); a cookie that is not live is ignored. False for the
    // others (logged), which belong to the worker's window procedure.
    bool WorkerCommand(unsigned id, LPARAM lParam);
    // Trigger icons beside the statements on tables with a trigger of their kind; placed again
    // (delAfterSel: those from the caret line on dropped) after the text scrolled or changed.
    void ShowTriggerHints(const std::vector<TTrigCheck>& trigCheck);
    void UpdateTriggerHintPos(bool delAfterSel);
    void ShowTriggerDdl(int index);
    int TriggerHintCount();
    HWND TriggerIcon(int index); // the icon's window, nullptr while it is out of sight

    // For the bench and the tests: the time spent in the last message.
    int wndProcDepth = 0;

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    bool KeyDownBeforeHost(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
    bool KeyUpBeforeHost(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
    bool CharBeforeHost(WPARAM wParam, LPARAM lParam);
    bool PrivateMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
    // The message being handled was posted or sent by this window's thread; otherwise it is
    // logged as ignored.
    bool SentFromOwnThread(UINT msg) const;
    void OnDestroyWindow();
    void OnSetFocus();
    void OnKillFocus();
    void OnTimer(WPARAM id);
    void TimersAfterHost(UINT msg, WPARAM wParam);
};

// A target whose window is a linear (console-like) editor; it releases only what it holds.
class TSqlPlusTM : public TTargetManager {
public:
    using TTargetManager::TTargetManager;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnKeyPress(WORD key, LPARAM lPar) override;
};

// The completion that targets made from now on ask (the completion feature installs its own
// when it is linked in); null: they have none.
void SetTargetCompletion(ITargetCompletion* c);

extern TTargetManager* ActiveTarget;
extern TTargetManager* PopupTarget;
extern TTargetManager* NewestTarget;
// The screen point where the next popup appears; (-1, -1) none.
extern POINT CaretPoint;

} // namespace qv
