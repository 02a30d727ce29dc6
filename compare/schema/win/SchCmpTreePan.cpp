/*
 * Builds a dockable pane that loads a database's schema objects through the schema compare engine
 * and shows them as a tree. ShowSchCmpTreePan clones the connection manager, creates pane, form
 * and controls, and ends by calling StartLoad, which compares with no target side and hands the
 * result to FillTree. The load runs on the UI thread: TreeProgress pumps messages during it, so
 * Stop, resizing or even closing the pane can happen in the middle of a compare. The flags
 * gClosing, stopLoad, loading and orphaned carry such events back to the running load. Saving,
 * extension commands and the popup menu work on the selected node's item.
 */
#include "compare/schema/win/SchCmpTreePan.h"

#include "explorer/win/OEActions.h"

#include <commctrl.h>

#include <algorithm>

#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

// One flag for all panes. It is set when a pane or form is destroyed and cleared only by StartLoad
// just before a new load begins.
bool gClosing = false; // a pane went away: a running load stops

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so a null node
// and a node without an item both yield null. Node data must be stored as exactly TSchCmpItem* to
// be found here.
TSchCmpItem* ItemOf(PVirtualNode n) {
    auto* p = n ? std::any_cast<TSchCmpItem*>(&n->Data) : nullptr;
    return p ? *p : nullptr;
}

// Handles at most 64 messages per call, so a steady stream of them cannot hold up the load.
// WM_QUIT is posted again because removing it here would hide it from the application's main loop.
void PumpWindowMessages() {
    MSG msg;
    for (int i = 0; i < 64 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The load ends quietly when a pane closes.
struct ESchCmpTreeClosed {};

// The high 16 bits are the major number and the low 16 the minor, which is dropped when zero:
// 0x000C0002 gives "12.2", 0x000C0000 gives "12".
std::wstring VersionText(uint32_t v) {
    const uint32_t major = v >> 16, minor = v & 0xFFFF;
    return std::to_wstring(major) + (minor ? L"." + std::to_wstring(minor) : L"");
}

} // namespace

bool SchCmpTreeClosing() { return gClosing; }

QV_IMPLEMENT_CLASS(TfrmSchCmpTree);
void TfrmSchCmpTree::DefineProps(TClassBuilder<TfrmSchCmpTree>&) {}

TfrmSchCmpTree::TfrmSchCmpTree(TComponent* owner) : TPanel(owner) {
    FBevelOuter = bvNone;
    FShowCaption = false;
    prj = std::make_unique<TSchemaCompare>();
    prj->hasTarget = false;
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
}

TfrmSchCmpTree::~TfrmSchCmpTree() {
    gClosing = true;
    stopLoad = true;
}

void TfrmSchCmpTree::PlaceIn(HWND parent, int width, int height) {
    FParentWindow = parent;
    SetBounds(0, 0, width, height);
    HandleNeeded();
}

// Stacks the error label, the progress panel and the tree from the top down, skipping hidden ones.
// With a 300 by 400 client area and both shown, the label takes the first 24 pixels, the panel
// starts at 24, and the tree starts at 72 with height 328. The max calls keep sizes at 10 or more
// in a tiny pane. tvSource is created after the other controls, so testing it alone covers them
// all.
void TfrmSchCmpTree::Layout() {
    if (!tvSource) return;
    const int w = ClientWidth(), h = ClientHeight();
    int top = 0;
    if (lblError->Visible()) {
        lblError->SetBounds(4, 4, std::max(10, w - 8), 16);
        top = 24;
    }
    if (pnlProgress->Visible()) {
        pnlProgress->SetBounds(0, top, w, 48);
        lblProgress->SetBounds(6, 4, std::max(10, w - 100), 16);
        btnCancel->SetBounds(std::max(10, w - 86), 4, 80, 22);
        ProgressBar->SetBounds(6, 28, std::max(10, w - 12), 14);
        top += 48;
    }
    tvSource->SetBounds(0, top, w, std::max(10, h - top));
}

// Runs a whole load before returning, from connecting to filling the tree. The form may delete
// itself on the way out, so a caller must not count on it still existing if its pane could close
// meanwhile.
void TfrmSchCmpTree::StartLoad() {
    if (loading) return; // Refresh stays disabled while a load runs
    lblError->SetVisible(false);
    stopLoad = false;
    TSchCmpSide& s = prj->objInfo[0];
    s.am = am.get();
    s.root.reset();
    if (am && trm && !am->DbConnect(trm, false, true, false)) ShowError(L"Connection failed.");
    s.srvVer = am && am->dbm ? am->dbm->ServerVsn : 0;
    s.pref = am ? am->GetSchemaRules() : nullptr;
    const TDbType kind = am && am->pref ? am->pref->dbType : dbOracle;
    // Ends the load early with a message in the pane. It is used only before loading is set, so
    // there is no state to undo.
    auto fail = [&](const std::wstring& text) {
        lblError->SetCaption(text);
        lblError->SetVisible(true);
        Layout();
    };
    if (!s.pref) return fail(L"Schema Compare Rules are not found for " + DbTypeName(kind));
    if (!am->InitAssistData(s.ad)) return fail(L"Failed to initialize connection");
    currentDb = s.ad.GetCtxDB();
    currentSchema = s.ad.GetCtxSchema();
    // Side 1 mirrors side 0's connection, context, rules and version, although hasTarget is false
    // and only one side is loaded.
    prj->objInfo[1].am = s.am;
    prj->objInfo[1].ad = s.ad;
    prj->objInfo[1].pref = s.pref;
    prj->objInfo[1].srvVer = s.srvVer;
    prj->objInfo[1].root.reset();
    // Nodes hold raw item pointers, and the compare below pumps messages that can repaint the
    // tree, so the old nodes are removed first.
    tvSource->Model().Clear();
    pnlProgress->SetVisible(true);
    Layout();
    prj->progressProc = [this](const std::wstring& msg, int prg) { return TreeProgress(msg, prg); };
    imgAssoc.Fill(s.pref->objTypes);
    // A pane closed earlier leaves this true, and the first progress call would then abandon the
    // new load.
    gClosing = false;
    loading = true;
    try {
        prj->InitCompare();
        prj->Compare();
        // Rules that cannot list a server's databases (PostgreSQL's start at its schemas) load
        // nothing from the server: the pane then shows the database the connection works in.
        TSchCmpItem* root = prj->CmpRoot();
        // The second attempt is made only if the first listed nothing, was not stopped, had no
        // context type set and the current database is known.
        if (root && root->items.empty() && !stopLoad && s.ad.qType == qtNone && !currentDb.empty()) {
            TAssistData dbs = s.ad;
            dbs.qType = qtDatabases;
            const int arr = am->CacheGetData(dbs);
            if (arr >= 2)
                for (auto& o : am->cache->obj[static_cast<std::size_t>(arr)])
                    if (EqualIdentText(o.name(), currentDb)) {
                        // Points the context at the cache's own entry for the current database,
                        // then copies it to side 1 before comparing again. The break ends the walk
                        // over the cache list once the compare has run.
                        s.ad.pobj[1] = &o;
                        s.ad.qType = qtDatabases;
                        prj->objInfo[1].ad = s.ad;
                        prj->InitCompare();
                        prj->Compare();
                        break;
                    }
        }
    } catch (const ESchCmpTreeClosed&) {
        loading = false;
        if (orphaned) delete this; // its pane went while the load ran
        return;
    } catch (const std::exception& e) {
        lblError->SetCaption(ExceptionText(e));
        lblError->SetVisible(true);
    }
    // Cleared before the orphan check, and after the delete no member may be touched.
    loading = false;
    if (orphaned) {
        delete this;
        return;
    }
    if (gClosing) return;
    prj->progressProc = nullptr;
    // After Stop the progress panel stays visible, while the tree still gets whatever items the
    // compare holds.
    if (!stopLoad) pnlProgress->SetVisible(false);
    FillTree();
    Layout();
}

// The root item itself is not shown; its children become top-level nodes. A hidden item takes its
// whole subtree with it, since the recursion never enters it.
void TfrmSchCmpTree::FillTree() {
    TVirtualTree& m = tvSource->Model();
    m.BeginUpdate();
    m.Clear();
    std::function<void(PVirtualNode, TSchCmpItem*)> add = [&](PVirtualNode parent, TSchCmpItem* it) {
        PVirtualNode n = m.AddChild(parent, it);
        for (auto& k : it->items)
            if (!k->hidden) add(n, k.get());
    };
    if (TSchCmpItem* root = prj->CmpRoot())
        for (auto& k : root->items)
            if (!k->hidden) add(nullptr, k.get());
    m.EndUpdate();
    tvSource->Invalidate();
}

// Called by the compare as it advances. An empty message keeps the previous caption, and a
// position of 1200 is drawn as 1000. Messages are pumped before the flags are read, so a click on
// Stop handled in this call is already reported by its return value. A closing pane throws
// instead, which unwinds the compare at once.
bool TfrmSchCmpTree::TreeProgress(const std::wstring& msg, int prg) {
    ProgressBar->SetPosition(std::clamp(prg, 0, 1000));
    if (!msg.empty()) lblProgress->SetCaption(msg);
    PumpWindowMessages();
    if (gClosing) throw ESchCmpTreeClosed{};
    return stopLoad;
}

TSchCmpItem* TfrmSchCmpTree::Selected() const { return ItemOf(tvSource->Model().GetFirstSelected()); }

// Writes the selected item as a document to a file the user picks. When askFileName is set it
// replaces the save dialog; an empty name from either means cancelled.
void TfrmSchCmpTree::SaveXml() {
    TSchCmpItem* it = Selected();
    if (!it || !PanePopup(it, false).saveXml) return;
    const TDbType kind = am && am->pref ? am->pref->dbType : dbOracle;
    const uint32_t ver = prj->objInfo[0].srvVer;
    const std::wstring proposal = DebugFileName(*it, kind, ver);
    std::wstring file;
    if (askFileName) {
        file = askFileName(proposal);
    } else {
        TSaveDialog dlg(nullptr);
        dlg.FDefaultExt = L"dbg";
        dlg.FFilter = L"Unit Debug Data (*.dbg)|*.dbg|Xml Files|*.xml|All Files (*.*)|*.*";
        dlg.FFileName = proposal;
        if (dlg.Execute()) file = dlg.FFileName;
    }
    if (file.empty()) return;
    // The connection for the database of the node's nearest "Database" ancestor, no password.
    std::wstring db;
    // The walk starts at the item itself, so a selected database node counts as its own ancestor.
    // If none is found, the connection text stays empty.
    for (const TSchCmpItem* p = it; p; p = p->parent)
        if (EqualText(p->objType, L"Database")) {
            db = p->DisplayName(0);
            break;
        }
    const std::wstring conn = am && !db.empty() ? am->GetConnInfo(true, db.c_str()) : std::wstring();
    const std::string doc = PaneDocument(*it, kind, ver, true, PaneQualifiedName(*prj, *it, kind), conn);
    const std::string err = SaveFileWhole(file, doc);
    if (!err.empty()) {
        ShowError(L"Cannot write \"" + file + L"\": " + DecodeUtf8(err));
        return;
    }
    // SendMessage returns only after the receiver has handled the message, so the pointer into the
    // local string stays valid for the whole call.
    if (mdiClient && ::IsWindow(mdiClient))
        ::SendMessageW(::GetParent(mdiClient), WM_APP_DEBUGDATASAVED, reinterpret_cast<WPARAM>(file.c_str()), 0);
}

namespace {
TSchCmpExtRunner gRunner;
// Both callbacks are required, because RunExtension first asks for the units and then runs one of
// them.
bool RunnerInstalled() { return gRunner.units && gRunner.run; }
} // namespace

void SetSchCmpExtRunner(TSchCmpExtRunner runner) { gRunner = std::move(runner); }

void TfrmSchCmpTree::RunExtension(bool create) {
    TSchCmpItem* sel = Selected();
    const TSchCmpExtContext ctx = PaneExtContext(sel, create);
    if (!ctx.ok || !am || !RunnerInstalled()) return;
    // The node the command is about: a folder's owner, an attribute's object.
    const TSchCmpItem* node = sel;
    // Goes up one level only; the context above was still built from the selected node itself.
    if (node && (node->IsFolder() || node->IsAttribute())) node = node->parent;
    if (!node) return;
    std::wstring subTypes;
    // Joins the types with commas and no trailing one: A and B become "A,B".
    for (const std::wstring& t : ctx.createTypes) subTypes += (subTypes.empty() ? L"" : L",") + t;
    const std::vector<TSchCmpExtUnit> units = gRunner.units(*am, node->objType, subTypes, create ? 2 : 1);
    if (units.empty()) {
        ShowWarning(L"Object management extension not found for the type of the selected object.");
        return;
    }
    // The first unit is used unless several can create an object; only then is the user asked.
    size_t pick = 0;
    if (create && units.size() > 1) {
        int chosen = -1;
        if (chooseUnit) {
            chosen = chooseUnit(units, sel->objType);
        } else {
            std::vector<std::wstring> names;
            for (const TSchCmpExtUnit& u : units) names.push_back(u.cmdName);
            chosen = OEChooseNewObject(names, sel->objType);
        }
        // A negative choice means cancelled, and an index past the end is treated the same way.
        if (chosen < 0 || size_t(chosen) >= units.size()) return;
        pick = size_t(chosen);
    }
    const TDbType kind = am->pref ? am->pref->dbType : dbOracle;
    const uint32_t ver = prj ? prj->objInfo[0].srvVer : 0;
    gRunner.run(editorWnd, *am, units[pick], ctx, create, PaneDocument(*node, kind, ver));
}

// Unavailable commands are shown disabled rather than left out. The coordinates arrive relative to
// the tree and are converted to screen positions for the menu.
void TfrmSchCmpTree::Popup(int x, int y) {
    const TSchCmpPanePopup p = PanePopup(Selected(), RunnerInstalled());
    TPopupMenu menu(nullptr);
    AddMenuItem(
        &menu, menu.Items(), L"Save XML", [this] { SaveXml(); }, p.saveXml);
    AddMenuItem(
        &menu, menu.Items(), L"Properties (Run-time mode)...", [this] { RunExtension(false); }, p.properties);
    AddMenuItem(
        &menu, menu.Items(), L"New (Run-time mode)...", [this] { RunExtension(true); }, p.create);
    if (!p.runNote.empty()) AddMenuItem(&menu, menu.Items(), p.runNote.c_str(), nullptr, false);
    AddMenuItem(&menu, menu.Items(), L"-", nullptr);
    AddMenuItem(
        &menu, menu.Items(), L"Refresh", [this] { StartLoad(); }, !loading);
    POINT pt{x, y};
    ::ClientToScreen(tvSource->Handle(), &pt);
    menu.Popup(pt.x, pt.y, tvSource->Handle());
}

namespace {
std::vector<TSchemaCmpTreePane*> gPanes; // the live panes, oldest first
} // namespace

// Returns a copy, so a caller can loop over it while panes are being opened or closed.
std::vector<TSchemaCmpTreePane*> OpenSchCmpTreePanes() { return gPanes; }

// The pane owns the form. If a load is running, this destructor was reached through that load's
// message pump, so deleting the form here would pull it away from under StartLoad.
TSchemaCmpTreePane::~TSchemaCmpTreePane() {
    std::erase(gPanes, this);
    if (form) {
        gClosing = true;
        form->stopLoad = true;
        if (form->loading) {
            // The load is on this thread's stack below us: the form frees itself once the
            // load has unwound.
            form->orphaned = true;
            form->SetVisible(false);
            return;
        }
        delete form;
    }
}

void TSchemaCmpTreePane::OnResize() {
    TDockablePan::OnResize();
    if (form && form->HandleAllocated()) {
        ::SetWindowPos(form->Handle(), nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
        form->Layout();
    }
}

// Returns null if the clone or any step throws a standard exception, which is logged. The form
// gets its own cloned manager, while the connection name in the hint comes from the original.
TSchemaCmpTreePane* ShowSchCmpTreePan(TAssistManager& targetAm, HWND editorWnd, HWND mdiClient) {
    try {
        std::unique_ptr<TAssistManager> am = targetAm.Clone(false);
        if (!am) return nullptr;
        const TDbType kind = am->pref ? am->pref->dbType : dbOracle;
        const uint32_t ver = am->dbm ? am->dbm->ServerVsn : 0;
        const std::wstring caption = DbTypeName(kind) + L" " + VersionText(ver);
        const std::wstring hint = L"DB Explorer for " + caption + L" (" + targetAm.GetConnName() + L")";
        auto* p = TDockablePan::CreateNew<TSchemaCmpTreePane>(caption, hint, nullptr, nullptr, 2, 0, 57);
        auto* f = new TfrmSchCmpTree(nullptr);
        f->SetName(L"frmSchCmpTree");
        f->PlaceIn(p->Window(), p->PanelWidth(), p->PanelHeight());
        f->lblError = NewControl<TLabel>(f, f, L"lblError", 4, 4, 200, 16);
        f->lblError->Font()->FColor = clRed;
        f->lblError->SetVisible(false);
        f->pnlProgress = NewControl<TPanel>(f, f, L"pnlProgress", 0, 0, 200, 48);
        f->pnlProgress->FShowCaption = false;
        f->pnlProgress->FBevelOuter = bvNone;
        f->lblProgress = NewControl<TLabel>(f, f->pnlProgress, L"lblProgress", 6, 4, 100, 16, L"Loading...");
        f->btnCancel = NewControl<TButton>(f, f->pnlProgress, L"btnCancel", 100, 4, 80, 22, L"Stop");
        f->btnCancel->SetHint(L"Stop updating of code repository");
        f->btnCancel->SetShowHint(true);
        // The click only sets a flag; the load sees it at its next progress call.
        f->btnCancel->OnClick = [f](TObject*) { f->stopLoad = true; };
        f->ProgressBar = NewControl<TProgressBar>(f, f->pnlProgress, L"ProgressBar", 6, 28, 100, 14);
        f->ProgressBar->SetRange(0, 1000);
        f->pnlProgress->SetVisible(false);
        f->tvSource = NewControl<TVirtualStringTree>(f, f, L"tvSource", 0, 0, 100, 100);
        f->tvSource->AddColumn(L"Name", 220);
        f->tvSource->AddColumn(L"Value", 400);
        f->tvSource->FImageWidth = 16;
        f->tvSource->Model().OnGetText = [](TVirtualTree&, PVirtualNode n, int col) -> std::wstring {
            TSchCmpItem* it = ItemOf(n);
            return it ? PaneCellText(*it, col) : std::wstring();
        };
        f->tvSource->OnDrawImage = [f](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
            // Centres the 16-pixel icon in the row: a row from 40 to 60 draws it at 42.
            if (TSchCmpItem* it = ItemOf(n))
                ImageList_Draw(SharedRes().ilSchCmpObj.Handle(), f->imgAssoc.ImageOf(it->objType), dc, r.left,
                               r.top + (r.bottom - r.top - 16) / 2, ILD_TRANSPARENT);
        };
        f->tvSource->OnPaintText = [f](TVirtualStringTree&, PVirtualNode n, int col, TVTTextStyle& style) {
            TSchCmpItem* it = ItemOf(n);
            if (it && col == 0) style.bold = PaneCellBold(*it, f->currentDb, f->currentSchema);
        };
        f->tvSource->OnContextPopup = [f](TVirtualStringTree&, int x, int y) { f->Popup(x, y); };
        f->OnResize = [f](TObject*) { f->Layout(); };
        f->trm = targetAm.trm;
        f->am = std::move(am);
        f->mdiClient = mdiClient;
        f->editorWnd = editorWnd;
        // The form must be attached and the pane listed before StartLoad, because the pane can be
        // closed during the load and its destructor relies on both.
        p->form = f;
        gPanes.push_back(p);
        f->Show();
        f->Layout();
        f->StartLoad();
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Schema compare tree pane: " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
