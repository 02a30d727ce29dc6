#include "attach/win/TargetExec.h"
#include "attach/win/TargetManager.h"
#include "explorer/win/ExecHistPan.h"
#include "api/win/ErrorForm.h"
#include "attach/TargetCompletion.h"
#include "aids/coderepo/win/ContextSearchForm.h"
#include "aids/coderepo/win/ContextSearchModule.h"
#include "attach/win/LightBulb.h"
#include "attach/win/TargetSnips.h"

#include "attach/IdleRules.h"
#include "attach/Markers.h"
#include "attach/SyntaxBar.h"
#include "attach/win/EditorDocks.h"
#include "attach/win/EditorMarksWin.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "explorer/DbTree.h"
#include "explorer/win/DBExplorerPan.h"
#include "attach/KeyRules.h"
#include "attach/win/TargetHook.h"
#include "attach/win/TargetHilite.h"
#include "attach/win/TargetSpelling.h"
#include "attach/win/SyntaxWnd.h"
#include "attach/win/TargetHover.h"
#include "aids/win/SqlRefTarget.h"
#include "aids/win/SqlRefUnit.h"
#include "attach/win/TargetIntf.h"
#include "attach/win/TargetList.h"
#include "exec/worker/win/TaskManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/TargetPref.h"
#include "edit/win/AccessEC.h" // TLinearEC
#include "ui/synedit/win/SynMemo.h"
#include "scs/ScsProject.h"

namespace qv {

TTargetManager* ActiveTarget = nullptr;
TTargetManager* PopupTarget = nullptr;
TTargetManager* NewestTarget = nullptr;
POINT CaretPoint{-1, -1};

namespace {

ITargetCompletion* installedCompletion = nullptr;

// One read of the thread's key state (each read may be a round trip to the window server).
unsigned ModifiersNow() {
    BYTE ks[256];
    if (!::GetKeyboardState(ks)) return 0;
    unsigned m = 0;
    if (ks[VK_SHIFT] & 0x80) m |= hkShift;
    if (ks[VK_CONTROL] & 0x80) m |= hkCtrl;
    if (ks[VK_MENU] & 0x80) m |= hkAlt;
    return m;
}

// Edit codes whose Backspace, Tab and Enter reach OnKeyPress as key-downs.
bool KeyDownEditCode(TEditCode c) {
    return c == ecStandard || c == ecUcEdit || c == ecSynMemo || c == ecWordPad || c == ecSynMemoQV;
}

bool IsListKey(WPARAM k) {
    return k == VK_PRIOR || k == VK_NEXT || k == VK_END || k == VK_HOME || k == VK_LEFT || k == VK_UP ||
           k == VK_RIGHT || k == VK_DOWN || k == VK_DELETE || k == VK_F5;
}

std::wstring ExeFileName() {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = ::GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::wstring p(buf, n);
    size_t s = p.find_last_of(L"\\/");
    return s == std::wstring::npos ? p : p.substr(s + 1);
}

// A pointer-carrying message from a sender we cannot vouch for: ignored, and said so.
bool RejectPointer(UINT msg, const void* p) {
    NoteRejectedPtr();
    wchar_t buf[96];
    swprintf(buf, 96, L"message 0x%04X ignored: parameter %p is no live pointer of this process", msg, p);
    TraceTitled(L"Target", buf);
    return true;
}

struct TSyncRec {
    void (*method)(void*);
    void* data;
};

} // namespace

TTargetManager::TTargetManager(TTargetPref* p, HWND w, TEditCode edCode, TTargetList* l) : TSubclass(w, false) {
    TraceTitled(L"Target", L"Create: Pref=" + (p ? p->Caption() : std::wstring()));
    try {
        completion = installedCompletion;
        list = l;
        SetSubclassed(true);
        SetPrefs(p);
        AddSubclass(TargetPropName, this);
        edit = std::make_unique<TEditManager>(edCode, reinterpret_cast<TWndHandle>(w),
                                              reinterpret_cast<void*>(WndProcReal()), false);
        edit->ec->data = this;
        if (pref) edit->ec->tabSize = pref->tabSize;
        lastPos = {-1, -1, -1, -1};
        for (TEditPos& h : hiliBrack) h = {-1, -1, -1, -1};
        code = TargetTypeOf(edit->ec->code, ExeFileName(), AttachedMode);
        TraceTitled(L"Target", L"Create: Code=" + std::to_wstring(static_cast<int>(code)));
        isKeyHook = IsKeyHookTarget(code, edit->ec->code);
        InstallTargetHook();
        lightBubble.reset(new TLightBulb(w));
        if (::GetFocus() == w || code == tmQVScrivlet) PopupUpdateTopMenu(false, false);
        DoCmd(cmdTargetActivated, 0);
        CmdHost(); // published for the window from now on
        changeCnt = 1;
        autoCorrPos = {-1, -1, -1, -1};
        NewestTarget = this;
        ActiveTarget = this;
    } catch (...) {
        DelSubclass(TargetPropName);
        SetSubclassed(false);
        throw;
    }
}

TTargetManager* TTargetManager::CreateRef(TTargetManager* ref, HWND w, bool isDDL, TAssistManager* extAm) {
    auto* t = new TTargetManager(ref->pref, w, ecStandard, ref->list);
    t->ddlTrm = ref->wnd;
    t->excPass = !(ref->pref && ref->pref->handleExc) && AttachedMode;
    t->refAssist = true;
    t->extAssist = extAm;
    t->code = isDDL ? tmDdlView : tmDlgEdit;
    if (!isDDL) t->idleSec = t->GetSynCheck();
    return t;
}

TTargetManager::~TTargetManager() {
    GuardBoundary([] { return std::wstring(L"Target.Destroy"); },
                  [&] {
                      TraceTitled(L"Target", L"Destroy");
                      if (ActiveTarget == this) ActiveTarget = nullptr;
                      if (PopupTarget == this) PopupTarget = nullptr;
                      if (NewestTarget == this) NewestTarget = nullptr;
                      ForgetHoverTarget(*this);
                      cmdHost.reset();   // the modules' states end while the target still answers them
                      assistTrm.reset(); // before the editor and the manager it refers to
                      if (execHistPan) execHistPan->Unbind(); // the pane may outlive this call
                      CloseTargetPanes(wnd);
                      if (::IsWindow(wnd)) Invalidate();
                      DelSubclass(TargetPropName);
                      SetSubclassed(false);
                      SpellForgetTarget(*this);
                      edit.reset();
                      ReleaseSCSProjectAssist(indAssist.get());
                      indAssist.reset();
                      if (trmIntf) {
                          ResetTargetIntf(trmIntf);
                          trmIntf->Release();
                          trmIntf = nullptr;
                      }
                      lightBubble.reset();
                      ftsUpdInfo.reset();
                  });
}

TTargetManager* TTargetManager::Get(HWND trgWnd) {
    return trgWnd ? static_cast<TTargetManager*>(GetSubclass(trgWnd, TargetPropName)) : nullptr;
}

void TTargetManager::SetPrefs(TTargetPref* p) {
    if (p == pref || code == tmDdlView || code == tmDlgEdit) return;
    pref = p;
    if (!pref) return;
    idleSec = GetSynCheck();
    excPass = !pref->handleExc && AttachedMode;
    ReleaseSCSProjectAssist(indAssist.get());
    indAssist.reset();
    if (pref->indAssist && pref->assist) indAssist = std::make_unique<TAssistManager>(pref->assist);
    if (pref->menuIconPos <= 0)
        menuCtrl.reset();
    else if (!menuCtrl)
        menuCtrl.reset(CreateMenuIcon(wnd, pref->menuIconPos));
}

TAssistManager* TTargetManager::AssistMng() const {
    if (!this) return nullptr;
    if (extAssist) return extAssist;
    if (ddlTrm) {
        TTargetManager* r = Get(ddlTrm);
        return r && r != this ? r->AssistMng() : nullptr;
    }
    if (indAssist) return indAssist.get();
    return pref && pref->assist ? static_cast<TAssistManager*>(pref->assist->data) : nullptr;
}

HWND TTargetManager::TargetWnd() const { return code == tmDdlView ? ddlTrm : wnd; }

bool TTargetManager::Suspended() const { return AllSuspended || trg_suspend; }

std::wstring TTargetManager::GetBatchDelim() const {
    TAssistManager* am = AssistMng();
    return am && am->pref ? am->pref->batchDelim : std::wstring();
}

void TTargetManager::Synchronize(void (*method)(void*), void* data) {
    TSyncRec rec{method, data};
    TPtrGrant grant(&rec, TPtrKind::SyncCall);
    ::SendMessageW(wnd, WM_APP_SYNCCALL, reinterpret_cast<WPARAM>(&rec), 0);
}

void SetTargetCompletion(ITargetCompletion* c) { installedCompletion = c; }

ITargetCompletion* TTargetManager::Assist() {
    if (edit) edit->commState = -1;
    return completion && AssistMng() ? completion : nullptr;
}

void TTargetManager::UpdateCtxObjType() { ctxObjType = 0; }

LRESULT TTargetManager::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (LibUnloading || !edit) return TSubclass::WndProc(msg, wParam, lParam);
    LRESULT res = 0;
    GuardBoundaryIf(
        !excPass && pref && pref->handleExc, excPass,
        [&] {
            return L"TargetWndProc(" + std::to_wstring(msg) + L"," + std::to_wstring(wParam) + L"," +
                   std::to_wstring(lParam) + L")";
        },
        [&] { res = HandleMessage(msg, wParam, lParam); });
    return res;
}

bool TTargetManager::KeyDownBeforeHost(UINT msg, WPARAM key, LPARAM lParam, LRESULT& res) {
    if (key == VK_BACK || key == VK_DELETE) ResetIdle();
    if (isPopVis && IsListKey(key)) {
        if (ITargetCompletion* c = Assist(); c && c->KeyDown(*this, unsigned(key))) return true;
    } else if (((key == VK_BACK || key == VK_TAB || key == VK_RETURN) && KeyDownEditCode(edit->ec->code)) ||
               (key >= '0' && key <= '9' && (ModifiersNow() & hkAlt))) {
        if (OnKeyPress(static_cast<WORD>(key), lParam)) {
            skipChar = static_cast<int>(key);
            return true;
        }
    }
    return key == VK_ESCAPE && isPopVis;
}

bool TTargetManager::KeyUpBeforeHost(UINT msg, WPARAM key, LPARAM lParam, LRESULT& res) {
    // The key state is read only when a rule can use it.
    const bool needMods =
        (key == 'V' && isPopVis) || !pref || KeyUpReadsModifiers(static_cast<unsigned>(key), pref->keys2.key);
    const unsigned mods = needMods ? ModifiersNow() : 0;
    if (key == 'V' && mods == hkCtrl && isPopVis) {
        if (ITargetCompletion* c = Assist()) c->HidePopup(*this);
    }
    if (key == VK_BACK || key == VK_DELETE) ResetIdle();
    if (!pref) return false;
    TKeyUpDecision d = DecideKeyUp(static_cast<unsigned>(key), mods, isPopVis, pref->keys2.key);
    switch (d.action) {
        case TKeyUpAction::None:
            return false;
        case TKeyUpAction::ToList:
            if (ITargetCompletion* c = Assist()) c->KeyUp(*this, unsigned(key));
            return false;
        case TKeyUpAction::Swallow:
            return true;
        case TKeyUpAction::RunCommand:
            if (d.param) {
                DoCmd(static_cast<int>(d.command), static_cast<INT_PTR>(d.param));
                ignoreAltUp = d.altUsed;
            } else {
                if (edit && edit->ec) {
                    TEditPos pos;
                    edit->ec->GetCurSel(&pos);
                    TPoint pt = edit->ec->GetCoord(pos.sLine, pos.sPos);
                    POINT sp{pt.x, pt.y};
                    ::ClientToScreen(wnd, &sp);
                    CaretPoint = sp;
                }
                if (d.command) DoCmd(static_cast<int>(d.command), 0);
            }
            res = 0;
            return true;
    }
    return false;
}

bool TTargetManager::CharBeforeHost(WPARAM ch, LPARAM lParam) {
    const int32_t assistWord = pref ? pref->keys2.key[0] : 0;
    if (lParam != 0 && assistWord > 1 && (static_cast<unsigned>(assistWord) & 0xFF) == ch &&
        IsAssistChar(static_cast<unsigned>(ch), ModifiersNow(), assistWord))
        return true;
    ResetIdle();
    if ((ch == VK_BACK || ch == L'\n' || ch == VK_RETURN) && KeyDownEditCode(edit->ec->code)) {
        if (static_cast<int>(ch) == skipChar) {
            skipChar = 0;
            return true;
        }
        return false;
    }
    if (OnKeyPress(static_cast<WORD>(ch), lParam)) return true;
    if (lParam == 0x00010001 && ch != L' ' && edit->ec->code == ecJavaSwt) {
        wchar_t s[2] = {static_cast<wchar_t>(ch), 0};
        edit->ec->PutText(s);
        return true;
    }
    return false;
}

bool TTargetManager::PrivateMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    switch (msg) {
        case WM_APP_SYNCCALL: {
            auto* rec = reinterpret_cast<TSyncRec*>(wParam);
            if (!IsLivePtr(rec, TPtrKind::SyncCall)) return RejectPointer(msg, rec);
            rec->method(rec->data);
            return true;
        }
        case WM_APP_SEARCHWEB: {
            auto* txt = reinterpret_cast<const wchar_t*>(wParam);
            if (!IsLivePtr(txt, TPtrKind::Text)) return RejectPointer(msg, txt);
            SearchWeb(txt, lParam != 0);
            return true;
        }
        case WM_APP_HINTCOMMAND: {
            auto* ctx = reinterpret_cast<const void*>(wParam);
            if (!IsLivePtr(ctx, TPtrKind::HintContext)) return RejectPointer(msg, ctx);
            if (ITargetCompletion* c = Assist())
                c->HintCmd(*this, static_cast<TCacheObject*>(const_cast<void*>(ctx)), intptr_t(lParam));
            return true;
        }
        case WM_APP_RESETBOOKMARK:
            Bookmarks(true)->ResetBookmark(static_cast<int>(wParam), static_cast<int>(lParam));
            Invalidate();
            return true;
        case WM_APP_SUSPEND:
            trg_suspend = wParam == 1;
            return true;
        case WM_APP_GOTOTASK:
            GoToTask(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
            return true;
        case WM_APP_CONNPROPS:
            // Handled here, then the host sees it too.
            if (SentFromOwnThread(msg)) ConnProps(wParam != 0);
            return false;
        case WM_APP_CANCLOSE:
            res = SentFromOwnThread(msg) ? CanClose() : 0;
            return true;
        case WM_APP_EXECSTATE:
            execState = static_cast<TExecState>(wParam & 0xFF);
            execStart = ::GetTickCount();
            // The Task Manager lists the targets' background work: it refreshes on code 4.
            NotifyWnds(4, this);
            return true;
        case WM_APP_SAVEDOCUMENT:
            BringEditorForward(wnd);
            return true;
        case WM_APP_AFTEREXECUTE:
            AfterExecute();
            return true;
        case WM_APP_CONNCHANGED:
            // The connection or its cache changed: every object tree still on it refills; the
            // editor's own handlers see the message too.
            TDbTreeModel::CheckDbTreeCaches();
            // The explorer names the connection in its caption while it floats or sits at the
            // main window.
            if (TDBExplorerPan* p = GetDBExplorerPan(wnd)) {
                p->UpdateCaption();
                // Another current database or schema: the bold names move.
                if (p->Tree() && p->Tree()->HandleAllocated()) ::InvalidateRect(p->Tree()->Handle(), nullptr, FALSE);
            }
            return false;
        case WM_APP_COMMANDSTATE:
            res = PopupGetState(static_cast<int>(wParam), true) + 1;
            return true;
        case WM_APP_CREATEERRORFORM:
            CreateErrorForm();
            res = 0;
            return true;
        case WM_APP_SHOWERRORFORM:
            res = ShowErrorForm(::GetAncestor(wnd, GA_ROOT));
            return true;
        case WM_APP_GETTARGETINTF:
            if (!trmIntf) trmIntf = CreateTargetIntf(this);
            res = reinterpret_cast<LRESULT>(trmIntf);
            return true;
        case WM_APP_SETCONNECTION: {
            if (HIWORD(lParam) == 100 && !IsLivePtr(reinterpret_cast<void*>(wParam), TPtrKind::DbInterface))
                return RejectPointer(msg, reinterpret_cast<void*>(wParam));
            res = SetHostConnection(wParam, LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
            return true;
        }
        case WM_APP_DOCKPANE:
            if (!IsLivePtr(reinterpret_cast<void*>(lParam), TPtrKind::PaneInfo))
                return RejectPointer(msg, reinterpret_cast<void*>(lParam));
            res = DockPaneRequest(reinterpret_cast<HWND>(wParam), wnd, reinterpret_cast<const void*>(lParam));
            return true;
        case WM_APP_UNDOCKPANE:
            UndockPaneRequest(reinterpret_cast<HWND>(wParam));
            res = 0;
            return true;
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (!cds || !cds->lpData || cds->cbData < sizeof(wchar_t)) return false;
            std::wstring text(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
            while (!text.empty() && text.back() == 0) text.pop_back();
            if (cds->dwData == cdSearchWeb) {
                SearchWeb(text, true);
                res = 1;
                return true;
            }
            if (cds->dwData == cdExecuteSql) {
                ExecuteSQL(text);
                res = 1;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

LRESULT TTargetManager::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT res = 0;
    // 1. What the background worker and the execution display ask of the window thread.
    if (WorkerWndProc(*this, msg, wParam, lParam, res)) return res;
    // Where the host changes the text, for the scanners' saved state (adapters that track it).
    const TEditCtrl::TChangeNote change = edit->ec->NoteBefore(msg, wParam);
    // 2. Pre-filter.
    switch (msg) {
        case WM_SIZE:
            if (menuCtrl) RealignMenuIcon(menuCtrl.get());
            if (ftsUpdInfo) RealignMenuIcon(ftsUpdInfo.get());
            break;
        case WM_PAINT: // an editor that draws the marks itself collects them from here on
            edit->ec->AddAdornment(0, 0, 0, 0, 0, false);
            break;
        case WM_CHAR:
            if (ignoreAltUp) {
                ignoreAltUp = false;
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if (lParam == lastMouseMove) return 0;
            lastMouseMove = lParam;
            break;
        case WM_LBUTTONUP:
            if (ignoreLbUp) {
                ignoreLbUp = false;
                return 0;
            }
            break;
        case WM_APP_TEXTCHANGED:
            if (!IsLivePtr(reinterpret_cast<void*>(wParam), TPtrKind::TextChange) &&
                !IsMemoChangeRecord(wnd, reinterpret_cast<void*>(wParam))) {
                RejectPointer(msg, reinterpret_cast<void*>(wParam));
                return 0;
            }
            ShiftMarkers(reinterpret_cast<void*>(wParam));
            edit->ec->NoteReported(reinterpret_cast<const TTextShift*>(wParam)->pos);
            break;
        default:
            break;
    }
    isInval = false;
    HilitePreWndProc(*this, msg, wParam);
    SpellPreWndProc(*this, msg, wParam);
    if (SyntaxWndProc(*this, msg, wParam, lParam, res)) return res;
    // 3. The filters before the host. The message hook hands a key-hook target's Backspace, Tab,
    // Enter and Delete to the bookmark filter itself; every other target's come here.
    if (!(isKeyHook && msg == WM_KEYDOWN &&
          (wParam == VK_BACK || wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_DELETE)))
        BookmarksPreWndProc(msg, wParam, lParam);
    // 4. Typing and mouse work count as activity.
    if ((msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR) || (msg >= WM_MOUSEMOVE && msg <= 0x20E))
        if (idleSec < GetSynCheck()) idleSec = 0;
    // 5. Before the host.
    switch (msg) {
        case WM_KILLFOCUS:
        case WM_VSCROLL:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (ITargetCompletion* c = isPopVis ? Assist() : nullptr) c->HideList(*this);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (KeyDownBeforeHost(msg, wParam, lParam, res)) return 0;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (KeyUpBeforeHost(msg, wParam, lParam, res)) return res;
            break;
        case WM_CHAR:
            if (CharBeforeHost(wParam, lParam)) return 0;
            break;
        case WM_HSCROLL:
            if (ITargetCompletion* c = isPopVis && lParam != 0 ? Assist() : nullptr) c->HideList(*this);
            break;
        case WM_MOUSEWHEEL:
            if (isPopVis) {
                if (ITargetCompletion* c = Assist()) c->Wheel(*this, GET_WHEEL_DELTA_WPARAM(wParam));
                return 0;
            }
            break;
        case WM_CUT:
        case WM_PASTE:
        case WM_CLEAR:
            ResetIdle();
            break;
        default:
            break;
    }
    // 6. Still before the host.
    switch (msg) {
        case WM_CONTEXTMENU:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            if (msg == WM_RBUTTONDOWN) {
                POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                ::ClientToScreen(wnd, &pt);
                CaretPoint = pt;
            }
            PopupTrack(msg, false);
            if (code == tmSqlPlus) return 0;
            break;
        case EM_UNDO:
        case WM_UNDO:
            if (SmartUndo(msg)) return 0;
            break;
        case WM_KEYDOWN:
            if ((wParam == VK_END || wParam == VK_HOME) && SmartHomeEnd(static_cast<WORD>(wParam))) return 0;
            // Ctrl+Z alone is the host's undo; any other Z is text.
            if (wParam == 'Z' && ModifiersNow() == hkCtrl && SmartUndo(WM_UNDO)) return 0;
            break;
        case WM_COMMAND: {
            const unsigned id = LOWORD(wParam);
            if (id >= cmdBase && id <= cmdLast) return DoCmd(static_cast<int>(wParam), lParam);
            if (id >= cmdSyntaxResults && id <= cmdReconnect && WorkerCommand(id, lParam)) return 0;
            if ((wParam == 0x000100A5 || wParam == 0x000100A6) && edit->ec->code == ecWxStc) return 0;
            break;
        }
        case WM_TIMER:
            if (wParam == cmdShowAssistance || (wParam == cmdShowCodeStructure && AssistMng())) {
                OnTimer(wParam);
                return 0;
            }
            break;
        default:
            if (PrivateMessage(msg, wParam, lParam, res)) return res;
            break;
    }
    // 7. Hot tracking (Ctrl+mouse).
    if (HotTrackWndProc(*this, msg, wParam, lParam)) return 0;
    // 8. The host.
    res = TSubclass::WndProc(msg, wParam, lParam);
    if (!edit) return res;
    edit->ec->NoteAfter(change);
    // 9. The painters after the host.
    BookmarksPostWndProc(*this, msg, wParam, lParam);
    HilitePostWndProc(*this, msg, wParam);
    SpellPostWndProc(*this, msg, wParam);
    PaintSyntaxMarks(*this, msg, wParam, lParam);
    // 10./11. After the host.
    TimersAfterHost(msg, wParam);
    UpdateCtxHint(msg, wParam, lParam);
    switch (msg) {
        case WM_DESTROY:
            OnDestroyWindow();
            return res;
        case WM_SETFOCUS:
            OnSetFocus();
            break;
        case WM_KILLFOCUS:
            OnKillFocus();
            break;
        case WM_PAINT: // the marks of this paint go to an editor that draws them itself
            edit->ec->AddAdornment(-1, 0, 0, 0, 0, false);
            break;
        case WM_SIZE:
            SynBarAdjust();
            UpdateTriggerHintPos(false);
            break;
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_MOUSEWHEEL:
        case EM_LINESCROLL:
        case EM_SCROLL:
            if (lightBubble) static_cast<TLightBulb*>(lightBubble.get())->UpdatePos();
            UpdateTriggerHintPos(false);
            break;
        case WM_CONTEXTMENU:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            if (code != tmNotepadPP) PopupTrack(msg, true);
            break;
        case WM_KEYUP:
        case WM_LBUTTONUP:
            if (msg == WM_LBUTTONUP || IsCaretMoveKeyUp(static_cast<unsigned>(wParam))) {
                const bool selected = AutoDelCmt() == 1;
                if (ITargetCompletion* c = Assist()) c->HiLiBrackets(*this, msg, wParam, selected ? 1 : 0);
                // The context search pane follows the caret in its Auto mode.
                if (TfrmContextSearch* f = FindContextSearchForm(wnd)) ContextSearchAtHostCaret(CmdHost(), *f, false);
            }
            CaretPoint = {-1, -1};
            ctxObjType = 0;
            break;
        case WM_ENTERMENULOOP:
            isMenuLoop = true;
            break;
        case WM_EXITMENULOOP:
            isMenuLoop = false;
            break;
        default:
            break;
    }
    return res;
}

void TTargetManager::OnTimer(WPARAM id) {
    if (id == cmdShowAssistance) {
        if (list) list->hintTimer->Stop();
        TSqlRefManager* srm = cmdHost ? TargetSqlRefManager(*cmdHost) : nullptr;
        if (!isPopVis && !(srm && srm->IsPopVis()) && !Suspended()) CheckDdlHotItem(*this);
        return;
    }
    TAssistManager* am = AssistMng();
    const bool mayCheck = !Suspended() && code != tmDdlView && code != tmSqlPlus && !ignoreUvPa && !synOff && am &&
                          am->dbm && am->dbm->connected;
    const TSyntaxTick t = SyntaxTimerTick(idleSec, GetSynCheck(), mayCheck, ftsUpdInfo != nullptr);
    idleSec = t.idleSec;
    if (t.runCheck) DoCmd(cmdBackgroundCheck, 0); // the background syntax check
    if (t.checkRepo) ftsUpdInfo.reset(TUpdateCodeRepoIcon::CheckCodeRepo(*this));
}

void TTargetManager::TimersAfterHost(UINT msg, WPARAM wParam) {
    if (!list) return;
    switch (qv::TimersAfterHost(msg, static_cast<unsigned>(wParam), isPopVis)) {
        case TTimerStep::None:
            break;
        case TTimerStep::Stop:
            list->hintTimer->Stop();
            break;
        case TTimerStep::Start:
            if (cmdHost && TargetSqlRefManager(*cmdHost)) { // the SQL reference controller
                list->hintTimer->SetWnd(wnd, false);
                list->hintTimer->Start();
            }
            // A running syntax timer of this window keeps running: the idle count restarts with
            // the typing, so setting it again per key would only cost a round trip.
            if (GetSynCheck() > 0 && !(list->synTimer->active && list->synTimer->wnd == wnd)) {
                list->synTimer->SetWnd(wnd, false);
                list->synTimer->Start();
            }
            break;
    }
}

int TTargetManager::AutoDelCmt() {
    TAssistManager* am = AssistMng();
    if (!am || !am->pref || !am->pref->autoComm || !edit || !edit->ec) return 0;
    TEditCtrl& ec = *edit->ec;
    TEditPos sel;
    int res = 0;
    if (ec.GetCurSel(&sel) >= 0 && !sel.IsRange()) {
        TEditPos linePos{sel.sPos, sel.sLine, sel.sPos, sel.sLine};
        ec.GetLine(&linePos);
        const int lineStart = ec.line.pos.sPos;
        const wchar_t* p = ec.GetPChar(lineStart);
        const std::wstring text(p ? p : L"", p ? static_cast<size_t>(std::max(0, ec.line.len)) : 0);
        if (auto r = FindAutoComment(text, sel.sPos - lineStart)) {
            TEditPos range{lineStart + r->start, sel.sLine, lineStart + r->end, sel.sLine};
            if (range.Eqv(&prevAutoSel)) {
                res = 2;
            } else {
                ec.SetCurSel(&range);
                if (am->pref->autoComm == 2) {
                    ec.DelCurSel(&range);
                    res = 3;
                } else {
                    res = 1;
                }
            }
            if (res == 1) prevAutoSel = range;
        }
    }
    if (res != 1 && res != 2) prevAutoSel = TEditPos{-1, -1, -1, -1};
    return res;
}

void TTargetManager::OnDestroyWindow() {
    isInval = true;
    TTargetList* l = list;
    const bool listed = l && l->Remove(this);
    const bool ownForm = code == tmDdlView || code == tmDlgEdit;
    const bool wasActive = ActiveTarget == this;
    if (!ownForm) PopupUpdateTopMenu(true, false);
    delete this;
    if (wasActive) ActiveTarget = nullptr;
    (void)listed;
}

namespace {
// The hook library's client window of this process, which the server's target commands name.
HWND OwnClientWindow() {
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, ClientWndClass, ClientWndTitle))) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ::GetCurrentProcessId()) return w;
    }
    return nullptr;
}

// The resident server's tray acts on the editor the user worked in last: its Target submenu
// and the balloon clicks go there.
void ReportTargetToServer(HWND target) {
    if (HWND srv = ::FindWindowW(SrvWndClass, SrvWndTitle))
        ::PostMessageW(srv, WM_APP_SETTARGET, reinterpret_cast<WPARAM>(target),
                       reinterpret_cast<LPARAM>(OwnClientWindow()));
}
} // namespace

void TTargetManager::OnSetFocus() {
    ActiveTarget = this;
    ReportTargetToServer(wnd);
    if (pref) WebSearchKey = WebSearchWord(pref->keys2.key[kSearchWebSlot]);
    if (list) {
        list->hintTimer->SetWnd(wnd, false);
        if (GetSynCheck() > 0) {
            list->synTimer->SetWnd(wnd, true);
            list->synTimer->Start();
        }
    }
    if (pref) pref->lastTrm = this;
    DoCmd(cmdTargetActivated, 0);
    PopupUpdateTopMenu(false, true);
    if (refreshBm) {
        refreshBm = false;
        RefreshBookmarks(*this);
    }
}

void TTargetManager::OnKillFocus() {
    if (list) {
        list->hintTimer->Stop();
        list->synTimer->Stop();
    }
    StopSyntaxCheck(false);
    if (code != tmQVScrivlet) PopupUpdateTopMenu(true, false);
    if (code == tmNotepadPP) PopupTrack(WM_KILLFOCUS, true);
}

bool TTargetManager::OnKeyPress(WORD key, LPARAM lPar) {
    if (edit && edit->ec && edit->ec->code == ecSynMemoQV && ::SendMessageW(wnd, WM_QV_INCSEARCH, 0, 0) == 1)
        return false;
    if (Suspended() || lPar == 0 || code == tmDdlView || ignoreUvPa || !edit) return false;
    bool result = false;
    GuardBoundaryIf(
        pref && pref->handleExc, AttachedMode,
        [&] { return L"OnKeyPress(" + std::to_wstring(key) + L"," + std::to_wstring(lPar) + L")"; },
        [&] {
            edit->commState = -1;
            ResetIdle();
            if (lightBubble)
                static_cast<TLightBulb*>(lightBubble.get())->OnTrmKeyPress(*this, static_cast<wchar_t>(key));
            TAssistManager* am = AssistMng();
            if (am && ((key >= 32 && edit->ec->IsSepar(static_cast<wchar_t>(key), false)) || key == VK_TAB ||
                       key == L'\n' || key == VK_RETURN))
                AutoCorrect(key);
            const bool popBefore = isPopVis;
            if (am && completion) result = completion->CheckKey(*this, static_cast<wchar_t>(key), lPar);
            // A key the completion took, or that opened its list, expands no snippet too.
            const int r = result || (isPopVis && !popBefore) ? 0 : TargetSnipsCheckKey(*this, key, lPar, result);
            result = result || r == 1;
            if (r == 2) return;
            if (!result) result = TargetFormatCheckKey(*this, key, lPar);
            if (pref && pref->statist.active && key != VK_ESCAPE && edit->commState != 1) {
                ++pref->statist.typedUser;
                TypingIdle = false;
            }
        });
    return result;
}

void TTargetManager::PopupTrack(UINT msg, bool remove) {
    if (!pref || noCtxMenu || (pref->integr != tiContext && pref->integr != tiFull)) return;
    if (msg == WM_RBUTTONDOWN && !remove) UpdateCtxObjType();
    switch (code) {
        case tmVsEdit:
        case tmVsStd:
        case tmToad:
        case tmApexEdit:
        case tmAccess:
        case tmWpfEdit:
        case tmMySQLWB:
            if (msg == WM_RBUTTONDOWN && !remove) PopupUpdateTopMenu(false, false);
            break;
        case tmEclipse:
            if (msg == WM_RBUTTONUP && !remove) ArmContextMenuHook(remove);
            break;
        case tmSqlPlus:
            break;
        default:
            ArmContextMenuHook(remove);
            break;
    }
}

LRESULT TSqlPlusTM::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY && list && edit) list->ReleaseSharedOf(this);
    if (msg == WM_MOUSEMOVE && ::GetFocus() != wnd) ::SetFocus(wnd);
    return TTargetManager::WndProc(msg, wParam, lParam);
}

bool TSqlPlusTM::OnKeyPress(WORD key, LPARAM lPar) {
    if (TTargetManager::OnKeyPress(key, lPar)) return true;
    // The console keeps no text we can read back: the adapter follows the typed command itself.
    if (lPar && edit)
        if (auto* linear = dynamic_cast<TLinearEC*>(edit->ec)) linear->OnWindowChar(static_cast<wchar_t>(key), lPar);
    return false;
}

} // namespace qv
