#include "explorer/win/SelectDialogs.h"

#include "assist/cache/AssistUnit.h"

#include <commctrl.h>

namespace qv {

namespace {

TBaseForm* gSelObjs = nullptr;
TfmSelColPar* gSelColPar = nullptr;

// The three type pictures of the column list, drawn in code: a string ("ab"), a number ("12"),
// anything else (a grey diamond).
HIMAGELIST TypeImages() {
    constexpr COLORREF kMask = RGB(255, 0, 255);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HFONT font =
        ::CreateFontW(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, L"Tahoma");
    for (int i = 0; i < 3; ++i) {
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
        RECT all{0, 0, 16, 16};
        HBRUSH mask = ::CreateSolidBrush(kMask);
        ::FillRect(dc, &all, mask);
        ::DeleteObject(mask);
        const COLORREF fill = i == 0 ? RGB(48, 96, 192) : i == 1 ? RGB(32, 140, 64) : RGB(128, 128, 128);
        HBRUSH b = ::CreateSolidBrush(fill);
        HPEN p = ::CreatePen(PS_SOLID, 1, fill);
        HGDIOBJ ob = ::SelectObject(dc, b), op = ::SelectObject(dc, p);
        if (i < 2) {
            ::RoundRect(dc, 1, 2, 15, 14, 4, 4);
            HGDIOBJ of = ::SelectObject(dc, font);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, RGB(255, 255, 255));
            RECT tr{1, 2, 15, 14};
            ::DrawTextW(dc, i == 0 ? L"ab" : L"12", 2, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            ::SelectObject(dc, of);
        } else {
            const POINT pts[] = {{8, 2}, {14, 8}, {8, 14}, {2, 8}};
            ::Polygon(dc, pts, 4);
        }
        ::SelectObject(dc, ob);
        ::SelectObject(dc, op);
        ::DeleteObject(b);
        ::DeleteObject(p);
        ::SelectObject(dc, oldBmp);
        ImageList_AddMasked(list, bmp, kMask);
        ::DeleteObject(bmp);
    }
    ::DeleteObject(font);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return list;
}

// The size grip drawn in the dialog's corner.
HBITMAP GripBitmap(int size) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r{0, 0, size, size};
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bmp;
}

} // namespace

// ---- TfmSelColPar

QV_IMPLEMENT_CLASS(TfmSelColPar);
void TfmSelColPar::DefineProps(TClassBuilder<TfmSelColPar>&) {}

TfmSelColPar::TfmSelColPar(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSelColPar");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(297);
    SetClientHeight(342);
    LV = NewControl<TListView>(this, this, L"LV", 8, 8, 281, 293);
    LV->FViewStyle = vsReport;
    LV->FReadOnly = true;
    LV->FRowSelect = true;
    LV->AddColumn(L"Name", 140);
    LV->AddColumn(L"Type", 120);
    ImageList1 = TypeImages();
    LV->SetSmallImages(ImageList1);
    btnOk = NewControl<TButton>(this, this, L"btnOk", 133, 309, 75, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnOk->SetEnabled(false);
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 214, 309, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    LV->OnChange = [this](TObject*) { UpdateOk(); };
    LV->OnDblClick = [this](TObject*) {
        if (btnOk->Enabled()) btnOk->Click();
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        CloseForm(a);
        a = caHide; // the caller reads the choice, then frees the form
    };
}

TfmSelColPar::~TfmSelColPar() {
    if (gSelColPar == this) gSelColPar = nullptr;
    if (ImageList1) ImageList_Destroy(ImageList1);
}

void TfmSelColPar::UpdateOk() { btnOk->SetEnabled(LV->Selected() != nullptr); }

TfmSelColPar* OpenSelColParDialog() { return gSelColPar; }

bool SelectColumnOrParam(TAssistManager* am, TAssistData& data) {
    if (!am || !data.pobj[3]) return false;
    std::vector<TColParRow> rows;
    bool columns = false;
    if (!ColumnOrParamRows(*am, data, rows, columns)) return false;
    auto* f = new TfmSelColPar(nullptr);
    gSelColPar = f;
    f->InitForm(nullptr, columns ? L"Select Column" : L"Select Parameter", bfSaveState);
    for (const auto& r : rows) {
        TListItem* item = f->LV->AddItem(r.name);
        item->SubItems->Add(r.type);
        item->ImageIndex = r.image;
    }
    f->SetActiveControl(f->LV);
    bool ok = false;
    if (f->ShowModal() == mrOk) {
        const int i = f->LV->ItemIndex();
        if (i >= 0 && i < static_cast<int>(rows.size())) {
            data.pobj[4] = rows[static_cast<std::size_t>(i)].obj;
            ok = true;
        }
    }
    delete f;
    return ok;
}

// ---- TfmSelectObjects

QV_IMPLEMENT_CLASS(TfmSelectObjects);
void TfmSelectObjects::DefineProps(TClassBuilder<TfmSelectObjects>&) {}

TfmSelectObjects::TfmSelectObjects(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSelectObjects");
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(340);
    SetClientHeight(420);
    fmSelObjs = NewControl<TfrmDBTree>(this, this, L"fmSelObjs", 8, 8, 324, 367);
    fmSelObjs->SetAnchors({akLeft, akTop, akRight, akBottom});
    chbTablesOnly = NewControl<TCheckBox>(this, this, L"chbTablesOnly", 8, 388, 120, 17, L"Tables Only");
    chbTablesOnly->SetChecked(true);
    chbTablesOnly->SetAnchors({akLeft, akBottom});
    btnOk = NewControl<TButton>(this, this, L"btnOk", 170, 384, 75, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnOk->SetAnchors({akRight, akBottom});
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 251, 384, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    btnCancel->SetAnchors({akRight, akBottom});
    cornerImage = NewControl<TImage>(this, this, L"cornerImage", 327, 407, 13, 13);
    cornerImage->SetAnchors({akRight, akBottom});
    cornerImage->SetBitmap(GripBitmap(13));

    TqvDbTreeView* tree = fmSelObjs->tree;
    tree->OnChange = [this](TObject*) { UpdateOk(); };
    tree->OnDblClick = [this, tree](TObject*) {
        const POINT pt = tree->ClickPos();
        const TVTHitInfo hit = tree->GetHitTestInfoAt(pt.x, pt.y);
        if (hit.node) tree->SelectNode(hit.node);
        if (btnOk->Enabled()) btnOk->Click();
    };
    chbTablesOnly->OnClick = [this](TObject*) {
        fmSelObjs->SetObjTypes(chbTablesOnly->Checked() ? ObjBit(otTable) : kDbTreeObjectKinds);
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
}

void TfmSelectObjects::FillTree(TAssistManager* am, TObjSet objTypes, const std::wstring& initial, bool checks) {
    TqvDbTreeView* tree = fmSelObjs->tree;
    FChecks = checks;
    tree->SetCheckBoxes(checks);
    tree->Init(nullptr, am, dtkDBObjects);
    fmSelObjs->SetObjTypes(objTypes);
    tree->SelectObjects(initial, false);
    UpdateOk();
}

void TfmSelectObjects::UpdateOk() {
    // With check boxes the checked objects count, not the selection.
    btnOk->SetEnabled(FChecks ? !fmSelObjs->tree->GetSelectedObjects(false).empty()
                              : fmSelObjs->tree->GetFirstSelected() != nullptr);
}

TfmSelectObjects* OpenSelectObjectsDialog() { return static_cast<TfmSelectObjects*>(gSelObjs); }

namespace {

// The picker shared by objects and schemas; the form frees itself once closed.
std::vector<std::wstring> RunSelectObjects(TAssistManager* am, TObjSet objTypes, const std::wstring& initial,
                                           bool schemas, bool checks) {
    if (gSelObjs) return {};
    auto* f = new TfmSelectObjects(nullptr);
    f->InitForm(&gSelObjs, L"Select Objects", bfSaveState);
    // The check shows whether only tables are listed; a schema picker has no use for it.
    f->chbTablesOnly->SetChecked(objTypes == ObjBit(otTable));
    if (schemas) {
        f->fmSelObjs->pnlTop->SetVisible(false);
        f->chbTablesOnly->SetVisible(false);
    }
    f->FillTree(am, objTypes, initial, checks);
    f->SetActiveControl(f->fmSelObjs->tree);
    std::vector<std::wstring> result;
    if (f->ShowModal() == mrOk) {
        result = f->fmSelObjs->tree->GetSelectedObjects(!schemas);
        if (!checks && result.size() > 1) result.resize(1);
    }
    return result;
}

std::wstring FirstOf(const std::vector<std::wstring>& v) { return v.empty() ? std::wstring() : v.front(); }

} // namespace

// ---- TfmSelMultiConnObjs

namespace {
TBaseForm* gSelMultiConn = nullptr;
constexpr UINT kScrollToSelection = WM_APP + 0x41; // posted to the form itself
} // namespace

QV_IMPLEMENT_CLASS(TfmSelMultiConnObjs);
void TfmSelMultiConnObjs::DefineProps(TClassBuilder<TfmSelMultiConnObjs>&) {}

TfmSelMultiConnObjs::TfmSelMultiConnObjs(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSelMultiConnObjs");
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(420);
    SetClientHeight(460);
    Tree = NewControl<TfrmDBTreeMC>(this, this, L"fmTree", 8, 8, 404, 407); // its tree is "Tree"
    Tree->SetAnchors({akLeft, akTop, akRight, akBottom});
    Tree->tree->SetCheckBoxes(true);
    btnOK = NewControl<TButton>(this, this, L"btnOK", 256, 426, 75, 25, L"OK");
    btnOK->SetDefault(true);
    btnOK->FModalResult = mrOk;
    btnOK->SetAnchors({akRight, akBottom});
    btnClose = NewControl<TButton>(this, this, L"btnClose", 337, 426, 75, 25, L"Cancel");
    btnClose->FCancel = true;
    btnClose->FModalResult = mrCancel;
    btnClose->SetAnchors({akRight, akBottom});
    OnClose = [this](TObject*, TCloseAction& a) {
        CloseForm(a);
        a = caHide; // the caller reads the checks, then frees the form
    };
}

void TfmSelMultiConnObjs::WndProc(TMessage& m) {
    if (m.Msg == kScrollToSelection) {
        if (PVirtualNode sel = Tree->tree->DbModel().Tree().GetFirstSelected()) Tree->tree->ScrollIntoView(sel);
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

TfmSelMultiConnObjs* OpenSelMultiConnObjsDialog() { return static_cast<TfmSelMultiConnObjs*>(gSelMultiConn); }

bool SelectMultiConnObjects(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx, TObjSet types,
                            const std::function<void(TDbTreeModel&)>& onOk) {
    if (gSelMultiConn) return false;
    auto* f = new TfmSelMultiConnObjs(nullptr);
    f->InitForm(&gSelMultiConn, L"Select Database Objects", bfSaveState);
    f->Tree->SetObjTypes(types);
    f->Tree->SelectContextObjs(std::move(conns), ctxConn, ctx);
    // The context's node is scrolled to once the shown form has laid its tree out.
    f->OnShow = [f](TObject*) { ::PostMessageW(f->Handle(), kScrollToSelection, 0, 0); };
    f->SetActiveControl(f->Tree->tree);
    const bool ok = f->ShowModal() == mrOk;
    if (ok && onOk) onOk(f->Tree->tree->DbModel());
    delete f;
    return ok;
}

std::wstring SelectDbObject(TAssistManager* am, TObjSet objTypes, const std::wstring& initial) {
    return FirstOf(RunSelectObjects(am, objTypes, initial, false, false));
}

std::vector<std::wstring> SelectDbObjects(TAssistManager* am, TObjSet objTypes) {
    return RunSelectObjects(am, objTypes, L"", false, true);
}

std::wstring SelectDbSchema(TAssistManager* am, const std::wstring& schema) {
    return FirstOf(RunSelectObjects(am, ObjBit(otSchema), schema + L".*", true, false));
}

} // namespace qv
