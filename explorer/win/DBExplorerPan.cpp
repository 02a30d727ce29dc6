#include "explorer/win/DBExplorerPan.h"

#include <commdlg.h>
#include <map>
#include <windowsx.h>

#include "assist/cache/AssistUnit.h"
#include "edit/EditCtrl.h"
#include "exec/worker/ExecCmds.h"
#include "explorer/win/OEActions.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/PanBmp.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/vcl/win/ImgList.h"
#include "ui/vcl/win/Menus.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/GdiCanvas.h"
#include "ui/win/MenuIconsWin.h"

namespace qv {

namespace {

constexpr int kStripHeight = 21, kButton = 21;

// The buttons' pictures by resource name, on the button face; made once, freed at unload.
class TButtonPictures {
public:
    ~TButtonPictures() {
        for (auto& [name, bmp] : bmps_) ::DeleteObject(bmp);
    }
    HBITMAP Get(const std::wstring& name) {
        if (auto it = bmps_.find(name); it != bmps_.end()) return it->second;
        const TPixmap* p = FindBitmapResource(name);
        HBITMAP bmp = nullptr;
        if (p) {
            TPixmap face = *p;
            const COLORREF c = ::GetSysColor(COLOR_BTNFACE);
            for (TColor& px : face.px)
                if (px == clWhite) px = RGBColor(GetRValue(c), GetGValue(c), GetBValue(c));
            bmp = PixmapToBitmap(face);
        }
        return bmps_[name] = bmp;
    }

private:
    std::map<std::wstring, HBITMAP> bmps_;
};

TButtonPictures& ButtonPictures() {
    static TButtonPictures p;
    return p;
}

// A button shows the picture instead of its caption (kept as its accessible name) when the
// picture exists.
void SetButtonPicture(TButton* b, const std::wstring& name) {
    if (!b) return;
    HBITMAP bmp = ButtonPictures().Get(name);
    if (!bmp) return;
    b->HandleNeeded();
    const LONG_PTR style = ::GetWindowLongPtrW(b->Handle(), GWL_STYLE);
    if (!(style & BS_BITMAP)) ::SetWindowLongPtrW(b->Handle(), GWL_STYLE, style | BS_BITMAP);
    ::SendMessageW(b->Handle(), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
}

// The pane's own panel inside the pane window, holding strip and tree.
class TExplorerHost : public TPanel {
public:
    explicit TExplorerHost(HWND parent) : TPanel(nullptr) {
        FParentWindow = parent;
        FBevelOuter = bvNone;
        FShowCaption = false;
    }
};

void Refresh(TVirtualStringTree* t) {
    if (t && t->HandleAllocated()) ::SendMessageW(t->Handle(), WM_NULL, 0, 0);
}

// The popup of the entries: their pictures are the shared command pictures, in the
// source-control submenu the source-control ones.
HMENU MakeMenu(const std::vector<TOEMenuItem>& items, HIMAGELIST images, HIMAGELIST scsImages) {
    HMENU h = ::CreatePopupMenu();
    for (const TOEMenuItem& it : items) {
        if (it.caption == L"-") {
            ::AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = it.caption;
        if (!it.shortcut.empty()) text += L"\t" + it.shortcut;
        HMENU sub = it.sub.empty() ? nullptr : MakeMenu(it.sub, it.scsImages ? scsImages : images, scsImages);
        AppendMenuEntry(h, std::move(text), UINT(it.id), it.enabled, it.checked, it.isDefault, sub, images, it.image);
    }
    return h;
}

// Closing a pinned explorer closes them all, once the close request has been answered.
bool gClosingAll = false;
void CALLBACK CloseAllExplorers(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    gClosingAll = true;
    ClosePanes(IsPaneOf<TDBExplorerPan>, nullptr, L"");
    gClosingAll = false;
}

// The enabled copy-SQL styles of the options, in their order (a copy id's style number is the
// position here + 1).
std::vector<const TCopySqlPref*> CopySqlStyles(const TAssistManager* am) {
    std::vector<const TCopySqlPref*> out;
    const auto* root = am && am->pref ? static_cast<const TPrefsRoot*>(am->pref->root) : nullptr;
    for (int i = 0; root && root->copySql && i < root->copySql->Count(); ++i)
        if (const auto* c = dynamic_cast<const TCopySqlPref*>(root->copySql->Kid(i)); c && c->enabled) out.push_back(c);
    return out;
}

bool IsRenamable(TObjType t) {
    return t == otTable || t == otView || t == otMView || t == otProc || t == otFunc || t == otTblFunc ||
           t == otSynonym || t == otSynPublic || t == otSequence || (t >= otLast && t <= odtLast);
}

} // namespace

TDBExplorerPan::~TDBExplorerPan() {
    if (tree) {
        tree->OnMouseGesture = nullptr;
        tree->OnKeyDown = nullptr;
    }
    host.reset();
}

void TDBExplorerPan::Setup(const TExplorerTarget& target) {
    trm = target;
    host = std::make_unique<TExplorerHost>(Window());
    host->SetBounds(0, 0, PanelWidth(), PanelHeight());
    BuildStrip();
    tree = NewControl<TqvDbTreeView>(host.get(), host.get(), L"tree", 0, kStripHeight, PanelWidth(),
                                     PanelHeight() - kStripHeight);
    tree->SetAnchors({akLeft, akTop, akRight, akBottom});
    tree->DbModel().SetOptions(DtoBit(dtoFolders) | DtoBit(dtoShowHints));
    tree->OnMouseGesture = [this](TMessage& m) { TreeMouse(m); };
    tree->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { TreeKey(key); };
    tree->OnContextPopup = [this](TVirtualStringTree&, int x, int y) { ShowMenu(x, y); };
    tree->OnEditing = [this](TVirtualStringTree&, PVirtualNode node, int column, bool& allowed) {
        const TDbTreeNode* d = tree->DbModel().NodeData(node);
        allowed = (column == 0 && trm.hasRefactorRules && d && d->nodeType == dbeObject && d->obj &&
                   IsRenamable(d->obj->OType())) ||
                  tree->CanEditCommentAt(node, column);
    };
    tree->OnNewText = [this](TVirtualStringTree&, PVirtualNode node, int column, const std::wstring& text) {
        if (tree->CanEditCommentAt(node, column)) {
            tree->CommitComment(node, text);
            return;
        }
        const TDbTreeNode* d = tree->DbModel().NodeData(node);
        TAssistManager* am = NodeAm(node);
        if (column != 0 || !d || !d->obj || !am || text == tree->DbModel().NodeName(node)) return;
        // The rename goes through the dependencies wizard with the new name as its filter.
        TOECommand c(am, cmdShowDependencies, d->obj, kNoFolder);
        if (!c.Resolved()) return;
        renameTo = text;
        c.Request().filter = renameTo.c_str();
        TAssistTarget* at = NodeTarget(am);
        am->ExecuteQVCommand(at, cmdShowDependencies, c.Request(), 0);
    };
    // Two small buttons over the header's ends scroll the tree a fifth of its width at a time;
    // their place and size follow the header (UpdateScrollButtons).
    btnScrollL = NewControl<TButton>(host.get(), host.get(), L"btnScrollL", 0, kStripHeight, 16, 18, L"\x25C2");
    btnScrollR = NewControl<TButton>(host.get(), host.get(), L"btnScrollR", 0, kStripHeight, 16, 18, L"\x25B8");
    for (TButton* b : {btnScrollL, btnScrollR}) {
        b->FTabStop = false;
        b->OnClick = [this, b](TObject*) { ScrollClick(b == btnScrollL ? -1 : 1); };
    }
    SetButtonPicture(btnScrollL, L"bmpScrollLeft0");
    SetButtonPicture(btnScrollR, L"bmpScrollRight0");
    tree->OnHorzScrolled = [this](TVirtualStringTree&) { UpdateScrollButtons(); };
    host->HandleNeeded();
    ::ShowWindow(host->Handle(), SW_SHOWNA);
    tree->Init(GetEditorWnd(), trm.am, dtkDBExplorer);
    OnResize();
}

void TDBExplorerPan::UpdateScrollButtons() {
    if (!tree || !tree->HandleAllocated() || !btnScrollL || !btnScrollR) return;
    SCROLLINFO si{sizeof(si)};
    si.fMask = SIF_ALL;
    ::GetScrollInfo(tree->Handle(), SB_HORZ, &si);
    const bool header = tree->HeaderHeight() > 0;
    // Each the header's height less 2, and 2 pixels narrower than high, at the header's two ends
    // (the right one left of the vertical scroll bar).
    const int h = std::max(8, tree->HeaderHeight() - 2), w = h - 2;
    btnScrollL->SetBounds(1, kStripHeight + 1, w, h);
    btnScrollR->SetBounds(std::max(w, tree->ClientWidth() - w - 1), kStripHeight + 1, w, h);
    btnScrollL->SetVisible(header && si.nPos > 0);
    btnScrollR->SetVisible(header && si.nPos < si.nMax - tree->ClientWidth());
    for (TButton* b : {btnScrollL, btnScrollR})
        if (b->HandleAllocated())
            ::SetWindowPos(b->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TDBExplorerPan::ScrollClick(int direction) {
    if (!tree || !tree->HandleAllocated()) return;
    SCROLLINFO si{sizeof(si)};
    si.fMask = SIF_ALL;
    ::GetScrollInfo(tree->Handle(), SB_HORZ, &si);
    const int pos = std::clamp(si.nPos + direction * tree->ClientWidth() / 5, 0, std::max(0, si.nMax));
    si.fMask = SIF_POS;
    si.nPos = pos;
    ::SetScrollInfo(tree->Handle(), SB_HORZ, &si, TRUE);
    ::SendMessageW(tree->Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
    ::SetFocus(tree->Handle());
    UpdateScrollButtons();
}

HWND TDBExplorerPan::ScrollButton(int side) const {
    TButton* b = side ? btnScrollR : btnScrollL;
    return b && b->HandleAllocated() ? b->Handle() : nullptr;
}

void TDBExplorerPan::BuildStrip() {
    strip = NewControl<TPanel>(host.get(), host.get(), L"strip", 0, 0, PanelWidth(), kStripHeight);
    strip->FBevelOuter = bvNone;
    strip->FShowCaption = false;
    strip->SetAnchors({akLeft, akTop, akRight});
    const bool autoSwitch = trm.am && trm.am->pref && trm.am->pref->autoUpdCache;
    const int buttons = autoSwitch ? 3 : 2;
    const int w = PanelWidth();
    fltEdit = NewControl<TEdit>(host.get(), strip, L"edFilter", 1, 1, std::max(20, w - buttons * kButton - 2), 19);
    fltEdit->SetAnchors({akLeft, akTop, akRight});
    fltEdit->SetHint(L"Filter by name");
    fltEdit->OnChange = [this](TObject*) {
        tree->DbModel().SetFilter(fltEdit->GetText());
        Refresh(tree);
    };
    auto button = [&](const wchar_t* name, int slot, const wchar_t* caption, const wchar_t* hint, int id) {
        TButton* b = NewControl<TButton>(host.get(), strip, name, w - slot * kButton, 0, kButton, 19, caption);
        b->SetAnchors({akTop, akRight});
        if (hint) b->SetHint(hint);
        b->OnClick = [this, id](TObject*) { PopupOnClick(id); };
        return b;
    };
    if (autoSwitch) {
        btnAuto =
            button(L"btnAutoRefresh", 3, L"A", L"Enable automatic refresh after DDL operations", cmdExplAutoRefresh);
        ShowAutoRefresh();
    }
    btnRefresh = button(L"btnRefresh", 2, L"\x21BB", L"Refresh", cmdExplRefresh);
    btnPin = button(L"btnPin", 1, L"\x2022", nullptr, cmdExplPin);
}

void TDBExplorerPan::OnResize() {
    TDockablePan::OnResize();
    if (host && host->HandleAllocated())
        ::SetWindowPos(host->Handle(), nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (host) host->SetBounds(0, 0, PanelWidth(), PanelHeight());
    UpdateScrollButtons();
}

void TDBExplorerPan::ShowAutoRefresh() {
    if (!btnAuto) return;
    // The switched-on picture, or the switched-off one while the cache does not refresh.
    const bool off = trm.am && trm.am->cache && !trm.am->cache->autoUpdCache;
    btnAuto->SetCaption(off ? L"a" : L"A");
    SetButtonPicture(btnAuto, off ? L"bmpAutoRefresh2" : L"bmpAutoRefresh0");
}

HWND TDBExplorerPan::FilterBox() const { return fltEdit ? fltEdit->Handle() : nullptr; }

HWND TDBExplorerPan::Button(int id) const {
    TButton* b = id == cmdExplAutoRefresh ? btnAuto
                 : id == cmdExplRefresh   ? btnRefresh
                 : id == cmdExplPin       ? btnPin
                                          : nullptr;
    return b ? b->Handle() : nullptr;
}

std::wstring TDBExplorerPan::GetToolCaption() {
    std::wstring s = TDockablePan::GetToolCaption();
    if ((FCurDock < 51 || FCurDock > 54) && trm.am) s += L" - " + trm.am->GetConnName();
    return s;
}

bool TDBExplorerPan::CloseQuery() {
    if (!TDockablePan::CloseQuery()) return false;
    if (!gClosingAll && trm.isPinned && trm.isPinned()) {
        // A pinned explorer closes every explorer at once.
        ::SetTimer(nullptr, 0, 0, CloseAllExplorers);
        return false;
    }
    return true;
}

int TDBExplorerPan::ToolState() const { return tree ? tree->DbModel().Options() : 0; }

void TDBExplorerPan::SetToolState(int state) {
    if (!tree) return;
    tree->DbModel().SetOptions(TqvDBTreeOptions(state & 0xFF));
    Refresh(tree);
}

void TDBExplorerPan::SetTreeKind(TDbTreeKind kind) {
    if (!tree || kind == TreeKind()) return;
    TDbTreeModel& m = tree->DbModel();
    if (kind == dtkMutliServer) {
        std::vector<TDbTreeConn> conns;
        if (trm.am) conns.push_back({trm.am->GetConnName(), trm.am, -1, {}});
        if (trm.serverConns)
            for (TDbTreeConn& c : trm.serverConns()) conns.push_back(std::move(c));
        m.InitConnections(std::move(conns));
    } else {
        m.Init(trm.am, dtkDBExplorer);
    }
    tree->UpdateColumns();
    Refresh(tree);
}

TDbTreeKind TDBExplorerPan::TreeKind() const { return tree ? tree->DbModel().Kind() : dtkDBExplorer; }

TAssistManager* TDBExplorerPan::NodeAm(PVirtualNode node) const {
    if (!tree || tree->DbModel().Kind() != dtkMutliServer) return trm.am;
    return node ? tree->DbModel().NodeManager(node) : nullptr;
}

TAssistTarget* TDBExplorerPan::NodeTarget(TAssistManager* am) const {
    // Another connection's results show beside this editor too, but its manager keeps the
    // target it belongs to.
    if (am == trm.am && am) am->trm = trm.trm;
    return trm.trm;
}

std::vector<TOEMenuItem> TDBExplorerPan::MenuItems() {
    if (!tree) return {};
    TOEMenuInput in;
    TDbTreeModel& m = tree->DbModel();
    // In a tree of several servers the entries are those of the selected node's connection.
    TAssistManager* am = NodeAm(CheckedSelection());
    if (!am) return {};
    in.sel = ClassifyOESelection(m, CheckedSelection());
    in.dbType = am->dbm ? am->dbm->dbType : am->pref->dbType;
    in.options = m.Options();
    if (const TAssistPref* p = am->pref) {
        in.opt[dtoShowSystem] = p->dbeShowSystem;
        in.opt[dtoShowHints] = p->dbeShowHints;
        in.opt[dtoFolders] = p->dbeShowFolders;
        in.opt[dtoSyncSCS] = p->dbeSyncSCS;
        in.opt[dtoShowTypes] = p->dbeShowTypes;
        in.opt[dtoComments] = p->dbeShowCmt;
        in.opt[dtoFiles] = p->dbeShowFiles;
        in.opt[dtoAdvObjects] = p->dbeShowAdv;
    }
    in.cmdState = trm.cmdState;
    // Extended objects are offered when the connection's catalogue has a query for them.
    std::wstring q;
    for (TQueryType qt : {qtSrvObjects, qtDbObjects, qtSchObjects})
        if (!in.advQuery && am->GetQuery(qt, q) && !TrimStr(q).empty()) in.advQuery = true;
    for (const TCopySqlPref* c : CopySqlStyles(am)) in.copySqlStyles.push_back(c->Caption());
    if (const TPrefsRoot* root = am->pref ? static_cast<const TPrefsRoot*>(am->pref->root) : nullptr;
        root && root->bulks)
        for (int i = 0; i < root->bulks->Count(); ++i) {
            const auto* g = dynamic_cast<const TBulksPref*>(root->bulks->Kid(i));
            if (g && g->enabled && g->dbType == am->pref->dbType)
                in.bulks.push_back({g->Caption(), i, g->GetObjectTypes()});
        }
    PVirtualNode sel = CheckedSelection();
    in.canDrop = [this, &m, sel] { return sel && OECanDrop(m, sel, trm.rfRules ? trm.rfRules() : nullptr); };
    in.canUpdateStats = [&m, sel] { return sel && OECanUpdateStatistics(m, sel); };
    extCommands.clear();
    extAlter.clear();
    extCreate.clear();
    if (trm.extCommands) {
        const TOEExtContext ctx = OEExtContext(m, sel);
        extCommands = trm.extCommands(am, ctx, 0);
        extAlter = trm.extCommands(am, ctx, 1);
        extCreate = trm.extCommands(am, ctx, 2);
        in.extCommands = extCommands;
        in.extAlter = !extAlter.empty();
        in.extCreate = extCreate;
    }
    return BuildOEMenu(in);
}

void TDBExplorerPan::ShowMenu(int x, int y) {
    const std::vector<TOEMenuItem> items = MenuItems();
    if (items.empty()) return;
    TSharedRes& res = SharedRes();
    res.ilCmds.Register(FillCommandImages);
    res.ilScs.Register(FillScsImages);
    HMENU h = MakeMenu(items, res.ilCmds.Handle(), res.ilScs.Handle());
    const int id = int(TrackMenuWithPictures(h, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, tree->Handle()));
    ::DestroyMenu(h);
    if (id > 0) PopupOnClick(id);
}

PVirtualNode TDBExplorerPan::CheckedSelection() {
    // Any selected node: the explorer's commands serve schemas, columns, folders, sub-objects
    // and files too, not only the kinds a picker lists. Not CheckCache here: a level loaded on
    // the way moves the cache's counter, and a refill would drop the very nodes the command is
    // about.
    return tree->Model().GetFirstSelected();
}

PCacheObject TDBExplorerPan::CommandObject(PVirtualNode node, uint32_t& folder) {
    folder = kNoFolder;
    TDbTreeModel& m = tree->DbModel();
    const TDbTreeNode* d = node ? m.NodeData(node) : nullptr;
    if (!d) return nullptr;
    switch (d->nodeType) {
        case dbeFolder: {
            folder = d->fldIdx;
            const TDbTreeNode* p = node->Parent() ? m.NodeData(node->Parent()) : nullptr;
            return p && p->nodeType == dbeObject ? p->obj : nullptr;
        }
        case dbeObject:
            return d->obj;
        case dbeTblObject: {
            // The table two levels up (the folder between).
            PVirtualNode t = node->Parent() ? node->Parent()->Parent() : nullptr;
            const TDbTreeNode* td = t ? m.NodeData(t) : nullptr;
            return td && td->nodeType == dbeObject ? td->obj : nullptr;
        }
        default:
            return nullptr;
    }
}

void TDBExplorerPan::LinkFiles() {
    wchar_t buf[8192] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = Window();
    ofn.lpstrFilter = L"SQL Files (*.sql, *.ddl)\0*.sql;*.ddl\0All Files (*.*)\0*.*\0";
    ofn.lpstrFile = buf;
    ofn.nMaxFile = DWORD(std::size(buf));
    ofn.lpstrTitle = L"Link Files";
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameW(&ofn)) return;
    std::vector<std::wstring> files;
    const std::wstring first = buf;
    const wchar_t* p = buf + first.size() + 1;
    if (!*p) files.push_back(first);
    for (; *p; p += wcslen(p) + 1) files.push_back(first + L"\\" + p);
    tree->DbModel().AddFiles(CheckedSelection(), files);
    Refresh(tree);
}

void TDBExplorerPan::RunExtension(const TOEExtUnit& unit, bool isCreate) {
    if (!trm.runExtension || !tree) return;
    TDbTreeModel& m = tree->DbModel();
    PVirtualNode sel = CheckedSelection();
    TAssistManager* am = NodeAm(sel);
    // the context object is the nearest object node at or above the selection; a selected
    // table sub-object is the sub-name
    PVirtualNode objNode = nullptr;
    for (PVirtualNode n = sel; n; n = n->Parent()) {
        const TDbTreeNode* d = m.NodeData(n);
        if (d && d->nodeType == dbeObject && d->obj) {
            objNode = n;
            break;
        }
    }
    const TDbTreeNode* sd = sel ? m.NodeData(sel) : nullptr;
    const std::wstring sub = sd && sd->nodeType == dbeTblObject ? sd->name : std::wstring();
    if (objNode && am) {
        TOECommand c(am, 0, m.NodeData(objNode)->obj, kNoFolder);
        trm.runExtension(unit, am, c.Resolved() ? &c.Request() : nullptr, sub, isCreate);
    } else {
        trm.runExtension(unit, am, nullptr, sub, isCreate);
    }
}

void TDBExplorerPan::PopupOnClick(int id) {
    if (!tree) return;
    if (id >= kExtCommandBit && std::size_t(id - kExtCommandBit) < extCommands.size()) {
        const TOEExtUnit unit = extCommands[std::size_t(id - kExtCommandBit)];
        RunExtension(unit, false);
        return;
    }
    if (id == cmdExplExtProperties) {
        if (!extAlter.empty()) RunExtension(TOEExtUnit(extAlter.front()), false);
        return;
    }
    if (id == cmdExplExtNew) {
        if (extCreate.size() == 1) {
            RunExtension(TOEExtUnit(extCreate.front()), true);
        } else if (!extCreate.empty()) {
            std::vector<std::wstring> types;
            for (const TOEExtUnit& u : extCreate) types.push_back(u.objType);
            const int chosen = OEChooseNewObject(types);
            if (chosen >= 0 && std::size_t(chosen) < extCreate.size())
                RunExtension(TOEExtUnit(extCreate[std::size_t(chosen)]), true);
        }
        return;
    }
    TDbTreeModel& m = tree->DbModel();
    PVirtualNode sel = CheckedSelection();
    const TDbTreeNode* d = sel ? m.NodeData(sel) : nullptr;
    TAssistManager* am = NodeAm(sel);
    TAssistTarget* at = NodeTarget(am); // commands run in this target
    auto fileText = [&](std::wstring& text) { return d && d->nodeType == dbeFile && LoadFileText(d->file, text); };
    switch (id) {
        case 0:
            return;
        case cmdExplEdit: {
            uint32_t folder;
            PCacheObject o = CommandObject(sel, folder);
            TOECommand c(am, id, o, folder);
            if (am && c.Resolved()) am->EditDBObject(at, c.Request());
            return;
        }
        case cmdExplLinkFiles:
            LinkFiles();
            return;
        case cmdExplRemoveFile:
            if (sel) m.RemoveFile(sel);
            Refresh(tree);
            return;
        case cmdExplOpenFile:
            if (d && d->nodeType == dbeFile && trm.trm && !trm.trm->OpenFileDocument(d->file))
                ShowError(L"The file " + d->file + L" could not be opened.");
            return;
        case cmdExplLoadFile: {
            std::wstring text;
            if (fileText(text) && trm.editor) trm.editor->SetText(text);
            return;
        }
        case cmdExplExecuteFile: {
            std::wstring text;
            // A script runs on the target's own connection only, as its Execute runs it.
            if (fileText(text) && am && am == trm.am)
                if (TCmdHost* host = CmdHostOf(uintptr_t(GetEditorWnd())))
                    RunExecJob(*host, cmdExecute, reinterpret_cast<intptr_t>(text.c_str()));
            return;
        }
        case cmdExplAutoRefresh: {
            // The switch is the target's, whatever node is selected.
            TAssistManager* own = trm.am;
            if (!own || !own->cache) return;
            own->cache->autoUpdCache = !own->cache->autoUpdCache;
            // Every explorer on the same cache shows the switch it shares.
            FindPane(IsPaneOf<TDBExplorerPan>, nullptr, L"", nullptr, [own](TPan* p, void*) {
                auto* e = static_cast<TDBExplorerPan*>(p);
                if (e->trm.am && e->trm.am->cache == own->cache) e->ShowAutoRefresh();
                return false;
            });
            ShowAutoRefresh();
            return;
        }
        case cmdExplRefresh:
            if (trm.runCommand) trm.runCommand(cmdRefreshCache);
            tree->DbModel().CheckCache();
            Refresh(tree);
            return;
        case cmdExplPin:
            if (trm.setPinned) trm.setPinned(!(trm.isPinned && trm.isPinned()));
            return;
        case cmdLanguageFormats:
            if (trm.runCommand) trm.runCommand(id);
            return;
        case cmdExplDrop: {
            int32_t typed = 0;
            if (sel && OEDropNode(trm.editor ? HWND(trm.editor->wnd) : nullptr, m, sel, &typed,
                                  trm.rfRules ? trm.rfRules() : nullptr))
                Refresh(tree);
            if (typed && trm.countTyped) trm.countTyped(typed);
            return;
        }
        case cmdExplUpdateStatistics:
            if (sel) OEUpdateStatistics(m, sel);
            return;
        case cmdExplExecute: {
            std::wstring text, name;
            int32_t typed = 0;
            if (!sel || !OEExecuteDocument(m, sel, text, name, &typed) || !trm.openNewFile) return;
            if (typed && trm.countTyped) trm.countTyped(typed);
            uint32_t folder;
            TOECommand c(am, id, CommandObject(sel, folder), kNoFolder);
            trm.openNewFile(text, name, c.Resolved() ? c.Request().GetCtxDB() : std::wstring());
            return;
        }
        default:
            break;
    }
    if (id & kCopySqlBit) {
        // Bits 16-23: the copy-SQL style (position + 1 among the enabled ones), 0 plain SQL.
        const int style = (id >> 16) & 0xFF;
        const std::vector<const TCopySqlPref*> styles = CopySqlStyles(am);
        const TCopySqlPref* s = style > 0 && style <= int(styles.size()) ? styles[size_t(style - 1)] : nullptr;
        int32_t typed = 0;
        if (sel) OECopySqlAs(m, sel, id & 0xFFFF, am && am->pref ? am->pref->addDelim : L'\0', s, &typed);
        if (typed && trm.countTyped) trm.countTyped(typed);
        return;
    }
    if (int bit = ExplOptionBit(id); bit >= 0) {
        m.ToggleOption(TqvDBTreeOption(bit));
        if (id == cmdExplShowSystem && am) am->NotifyCtxChanged();
        // The choice is the completion options' (every explorer on them opens with it); the
        // extended set is chosen per pane.
        if (id != cmdExplShowAdvObjects && am && am->pref) {
            StoreExplorerOption(*am->pref, TqvDBTreeOption(bit), m.HasOption(TqvDBTreeOption(bit)));
            if (trm.saveExplorerOptions) trm.saveExplorerOptions(*am->pref);
        }
        Refresh(tree);
        return;
    }
    if (!am) return;
    uint32_t folder = kNoFolder;
    PCacheObject obj = CommandObject(sel, folder);
    if (id == cmdShowObjectDdl || id == cmdShowData || id == cmdObjectInfo) {
        am->ObjCmd(at, obj, id);
        return;
    }
    TOECommand c(am, id, obj, d && d->nodeType == dbeFolder ? folder : kNoFolder);
    if (id == cmdExportTo || id == cmdScriptData || id == cmdScriptDdl) c.objects = ExplorerExportNames(m);
    ExecOECommand(c);
}

int TDBExplorerPan::KeyCommand(WORD key) {
    if (!tree || tree->IsEditing()) return 0;
    TDbTreeModel& m = tree->DbModel();
    PVirtualNode sel = CheckedSelection();
    const TDbTreeNode* d = sel ? m.NodeData(sel) : nullptr;
    if (!d || (key != VK_INSERT && key != VK_DELETE && key != VK_F2)) return 0;
    if (key == VK_F2) return tree->EditNode(sel, 0) ? cmdRename : 0;
    TAssistManager* am = NodeAm(sel);
    if (d->nodeType != dbeObject || !d->obj || !am) return key == VK_DELETE ? -1 : 0;
    // A column or parameter: the request of its owner with the node as its sub-object.
    PCacheObject obj = d->obj, sub = nullptr;
    const TOESelection s = ClassifyOESelection(m, sel);
    if (s.ownerType != otNone)
        for (PVirtualNode p = sel->Parent(); p; p = p->Parent()) {
            const TDbTreeNode* pd = m.NodeData(p);
            if (pd && pd->nodeType == dbeObject && pd->obj) {
                sub = obj;
                obj = pd->obj;
                break;
            }
        }
    TOECommand c(am, 0, obj, kNoFolder);
    if (!c.Resolved()) return key == VK_DELETE ? -1 : 0;
    TAssistData& ad = c.Request();
    if (sub) ad.pobj[4] = sub;
    const TObjType t = OTypeOf(ad.pobj[3]);
    const bool routine = t == otProc || t == otFunc || t == otTblFunc;
    int cmd = 0;
    if (key == VK_INSERT)
        cmd = t == otTable ? cmdAddColumn : routine ? cmdAddParameter : 0;
    else if (ad.pobj[4])
        cmd = t == otTable ? cmdDropColumn : routine ? cmdDropParameter : 0;
    else if (t == otTable || t == otView || t == otMView || routine || t == otSynonym || t == otSynPublic ||
             t == otSequence)
        cmd = cmdDropObject;
    else
        return -1;
    if (cmd) {
        am->ExecuteQVCommand(NodeTarget(am), cmd, ad, 0);
    }
    return cmd;
}

void TDBExplorerPan::TreeKey(WORD& key) {
    PVirtualNode sel = CheckedSelection();
    if (key == VK_RIGHT && sel && !tree->IsEditing() && tree->CanEditCommentAt(sel, 3) &&
        (tree->Model().Expanded(sel) || !tree->Model().HasChildren(sel))) {
        key = 0; // on to the comment: its editor opens
        tree->EditComment(sel);
        return;
    }
    if (key == VK_INSERT || key == VK_DELETE || key == VK_F2) {
        const int cmd = KeyCommand(key);
        if (cmd == -1) PopupOnClick(cmdExplDrop); // no command of its own: the DROP statement
        if (cmd != 0) key = 0;
    }
}

void TDBExplorerPan::TreeMouse(TMessage& m) {
    const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    if (m.Msg == WM_LBUTTONDOWN) {
        const TVTHitInfo hit = tree->GetHitTestInfoAt(x, y);
        dragNode = hit.part == hpLabel ? hit.node : nullptr;
        dragStart = {x, y};
        if (!hit.node) {
            tree->Model().ClearSelection();
            Refresh(tree);
        }
        return;
    }
    HWND editWnd = GetEditorWnd();
    TEditCtrl* ec = trm.editor;
    if (m.Msg == WM_MOUSEMOVE) {
        if (!dragNode || !(m.WParam & MK_LBUTTON) || !ec || !editWnd) return;
        if (!bDragging && std::abs(x - dragStart.x) + std::abs(y - dragStart.y) < 5) return;
        if (!bDragging) {
            bDragging = true;
            ::SetCapture(tree->Handle());
        }
        ::SetCursor(::LoadCursorW(nullptr, IDC_UPARROW));
        const TPoint pos = ec->GetCoordPosByMouse(editWnd);
        if (pos.x >= 0 && pos.y >= 0) {
            ::SetFocus(editWnd);
            ec->SetCurSel(pos.x, pos.y);
        }
        return;
    }
    if (m.Msg == WM_LBUTTONUP) {
        const bool was = bDragging;
        bDragging = false;
        PVirtualNode node = dragNode;
        dragNode = nullptr;
        if (!was) return;
        ::ReleaseCapture();
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        if (!ec || !editWnd || !node) return;
        const TPoint pos = ec->GetCoordPosByMouse(editWnd);
        if (pos.x < 0 || pos.y < 0) return;
        ec->SetCurSel(pos.x, pos.y);
        TDbTreeModel& model = tree->DbModel();
        PVirtualNode first = CheckedSelection();
        if (!first) first = node;
        lastDrop.clear();
        DropAtCaret(*ec, [&](bool qualify) { return lastDrop = ExplorerDropText(model, first, qualify); });
    }
}

TDBExplorerPan* GetDBExplorerPan(HWND editorWnd) {
    return dynamic_cast<TDBExplorerPan*>(FindPaneAt(IsPaneOf<TDBExplorerPan>, editorWnd, L""));
}

TDBExplorerPan* ShowDBExplorer(HWND editorWnd, const TExplorerTarget& target) {
    if (TDBExplorerPan* p = GetDBExplorerPan(editorWnd)) {
        p->Activate();
        return p;
    }
    if (!target.am || !target.am->pref) return nullptr;
    try {
        static TBmpRsrc icon{2, false, L"bmpObjExplorer", nullptr, nullptr};
        auto* p = TDockablePan::CreateNew<TDBExplorerPan>(L"Explorer", L"Database Explorer",
                                                          RsrcBmpExists(icon) ? &icon : nullptr, editorWnd, 1,
                                                          reinterpret_cast<std::intptr_t>(target.trm), 53);
        p->Setup(target);
        p->UpdateCaption();
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Database explorer: " + ExceptionText(e));
        return nullptr;
    }
}

TDBExplorerPan* CopyExplorerState(TDBExplorerPan& from, HWND editorWnd, const TExplorerTarget& target) {
    TDBExplorerPan* to = ShowDBExplorer(editorWnd, target);
    if (to && to != &from && to->Tree() && from.Tree()) {
        to->Tree()->DbModel().CopyState(from.Tree()->DbModel());
        Refresh(to->Tree());
    }
    return to;
}

} // namespace qv
