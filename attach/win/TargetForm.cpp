#include "attach/win/TargetForm.h"

#include <algorithm>

#include "edit/win/EditChoiceWin.h"
#include "foundation/LogUnit.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

// The product logo of the grid: the "labelQV0" picture, "labelQV1" while the mouse is over it
// (drawn here: a word mark on a band).
class TQvLogo : public TCustomControl {
    QV_CLASS(TQvLogo, TCustomControl)
public:
    explicit TQvLogo(TComponent* owner) : TCustomControl(owner) {}
    bool hot = false;
    void imgQVMouseEnter(TObject*) { SetHot(true); }
    void imgQVMouseLeave(TObject*) { SetHot(false); }
    void SetHot(bool v) {
        if (hot == v) return;
        hot = v;
        Invalidate();
    }

protected:
    void Paint(HDC dc, const RECT& r) override {
        HBRUSH band = ::CreateSolidBrush(hot ? RGB(0, 102, 204) : RGB(236, 242, 250));
        ::FillRect(dc, &r, band);
        ::DeleteObject(band);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, hot ? RGB(255, 255, 255) : RGB(0, 84, 168));
        HFONT font =
            ::CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Tahoma");
        HGDIOBJ old = ::SelectObject(dc, font);
        RECT t = r;
        ::DrawTextW(dc, L"Quorvane", -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
    }
};

void TQvLogo::DefineProps(TClassBuilder<TQvLogo>&) {}
QV_IMPLEMENT_CLASS(TQvLogo);
void TfmTarget::DefineProps(TClassBuilder<TfmTarget>&) {}
QV_IMPLEMENT_CLASS(TfmTarget);

namespace {

TfmTarget* gInstance = nullptr;

constexpr int kFormW = 440, kFormH = 360, kRowH = 24, kKeyW = 168;

template <class T>
T* Add(TWinControl* parent, TComponent* owner, int x, int y, int w, int h, const std::wstring& caption = {}) {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

void FillCombo(TComboBox* cb, const std::vector<TTrgChoice>& items, int sel) {
    cb->Items()->Clear();
    for (const TTrgChoice& c : items) cb->Items()->Add(c.text);
    cb->SetItemIndex(sel);
}

std::wstring TopTitle(HWND editor) {
    HWND top = editor ? ::GetAncestor(editor, GA_ROOT) : nullptr;
    return top ? GetWndText(top, 1024) : std::wstring();
}

} // namespace

TfmTarget::TfmTarget(TTargetPref*& pref, HWND editor) : TBaseForm(nullptr), pref_(pref), editor_(editor) {
    SetName(L"fmTarget");
    FormCreate();
}

TfmTarget::~TfmTarget() {
    if (gInstance == this) gInstance = nullptr;
}

void TfmTarget::FormCreate() {
    // The common set-up runs before the controls exist: its owner-drawn drop-down lists need a
    // drawing of their own that these lists do not have.
    InitForm(nullptr, L" Quorvane - Target Options", 0);
    SetBorderStyle(bsToolWindow);
    SetPosition(poOwnerFormCenter);
    FKeyPreview = true;
    HandleNeeded();
    SetClientWidth(kFormW);
    SetClientHeight(kFormH);
    model_ = MakeTargetOptionsModel(*pref_, ModuleFileName(nullptr), TopTitle(editor_));

    pcMain = Add<TPageControl>(this, this, 8, 8, kFormW - 16, kFormH - 52);
    tsOptions = new TTabSheet(this);
    tsOptions->SetPageControl(pcMain);
    tsOptions->SetCaption(L"Options");
    tsAdvanced = new TTabSheet(this);
    tsAdvanced->SetPageControl(pcMain);
    tsAdvanced->SetCaption(L"Advanced");

    const wchar_t* labels[] = {L"Code Assistance:", L"SQL Reference:", L"Code Formatting Style:", L"Code Snippets:",
                               L"Code Refactoring:"};
    TComboBox** combos[] = {&cbQuorvane, &cbSqlRefer, &cbFormat, &cbSnips, &cbRfRules};
    const wchar_t* names[] = {L"cbQuorvane", L"cbSqlRefer", L"cbFormat", L"cbSnips", L"cbRfRules"};
    for (int i = 0; i < 5; ++i) {
        const int y = 20 + i * 40;
        auto* l = Add<TLabel>(tsOptions, this, 16, y + 3, 0, 0, labels[i]);
        auto* cb = Add<TComboBox>(tsOptions, this, 160, y, 240, 21);
        cb->SetName(names[i]);
        cb->SetStyle(csDropDownList);
        cb->FDropDownCount = 12;
        l->FFocusControl = cb;
        *combos[i] = cb;
    }
    cbQuorvane->OnSelect = [this](TObject* s) { cbQuorvaneSelect(s); };

    // The key/value grid: a key column and an editor per row.
    TrgValues = Add<TPanel>(tsAdvanced, this, 6, 6, kFormW - 16 - 20, kFormH - 52 - 40);
    TrgValues->SetName(L"TrgValues");
    TrgValues->FBevelOuter = bvLowered;
    TrgValues->FShowCaption = false;
    TrgValues->SetColor(clWindow);
    const int valueX = kKeyW + 4, valueW = TrgValues->Width() - valueX - 6;
    for (int row = 0; row < trRowCount; ++row) {
        const TTrgValueRow& r = model_->rows[size_t(row)];
        const int y = 4 + row * kRowH;
        Add<TLabel>(TrgValues, this, 8, y + 4, 0, 0, r.key);
        TWinControl* ctl = nullptr;
        if (r.edit == TTrgRowEdit::Pick || r.edit == TTrgRowEdit::PickText) {
            auto* cb = Add<TComboBox>(TrgValues, this, valueX, y, valueW, 21);
            cb->SetStyle(r.edit == TTrgRowEdit::Pick ? csDropDownList : csDropDown);
            cb->FDropDownCount = 12;
            ctl = cb;
        } else {
            auto* ed = Add<TEdit>(TrgValues, this, valueX, y, valueW, 21);
            ed->SetReadOnly(r.edit == TTrgRowEdit::ReadOnly);
            ctl = ed;
        }
        valueCtrls.push_back(ctl);
        InitPickList(row);
    }
    imgQV = Add<TQvLogo>(TrgValues, this, (TrgValues->Width() - 120) / 2, TrgValues->Height() - 20, 120, 18);
    imgQV->SetName(L"imgQV");
    imgQV->OnMouseEnter = [this](TObject* s) { imgQV->imgQVMouseEnter(s); };
    imgQV->OnMouseLeave = [this](TObject* s) { imgQV->imgQVMouseLeave(s); };

    lblWarning = Add<TLabel>(this, this, 10, kFormH - 36, 0, 0);
    lblWarning->SetName(L"lblWarning");
    btnOk = Add<TButton>(this, this, kFormW - 168, kFormH - 38, 75, 25, L"OK");
    btnOk->SetName(L"btnOk");
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
    btnCancel = Add<TButton>(this, this, kFormW - 85, kFormH - 38, 75, 25, L"Cancel");
    btnCancel->SetName(L"btnCancel");
    btnCancel->FCancel = true;
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };

    ShowChoices();
    pcMain->SetActivePage(tsOptions);
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TfmTarget::InitPickList(int row) {
    const TTrgValueRow& r = model_->rows[size_t(row)];
    TWinControl* ctl = valueCtrls[size_t(row)];
    if (auto* cb = dynamic_cast<TComboBox*>(ctl)) {
        cb->Items()->Clear();
        int sel = -1;
        for (size_t i = 0; i < r.picks.size(); ++i) {
            cb->Items()->Add(r.picks[i].text);
            if (r.picks[i].text == r.value) sel = int(i);
        }
        cb->SetItemIndex(sel);
        if (sel < 0) cb->SetCaption(r.value);
    } else {
        ctl->SetCaption(r.value);
    }
}

void TfmTarget::ShowChoices() {
    const TTargetOptionsModel& m = *model_;
    FillCombo(cbQuorvane, m.assists, m.assistSel);
    FillDependentLists();
}

void TfmTarget::FillDependentLists() {
    const TTargetOptionsModel& m = *model_;
    FillCombo(cbSqlRefer, m.sqlRefs, m.sqlRefSel);
    FillCombo(cbFormat, m.formats, m.formatSel);
    FillCombo(cbSnips, m.snips, m.snipsSel);
    FillCombo(cbRfRules, m.rfRules, m.rfSel);
}

void TfmTarget::cbQuorvaneSelect(TObject*) {
    model_->SelectAssist(cbQuorvane->ItemIndex());
    FillDependentLists();
}

void TfmTarget::FormActivate(TObject*) {
    bool ok = false;
    if (editor_ && ::IsWindow(editor_)) {
        const TEditCode code = GetEditCode(reinterpret_cast<TWndHandle>(editor_));
        if (code != ecNone) {
            std::unique_ptr<TEditCtrl> ec(CreateEditCtrl(code, reinterpret_cast<TWndHandle>(editor_), nullptr, false));
            TEditPos p;
            ok = ec && ec->GetCurSel(&p) >= 0;
        }
    }
    btnOk->SetEnabled(ok);
    lblWarning->SetCaption(ok ? std::wstring() : UnsupportedWindowText(editor_ ? WndClassName(editor_) : L""));
}

void TfmTarget::ReadRows() {
    for (int row = 0; row < trRowCount; ++row) {
        TWinControl* ctl = valueCtrls[size_t(row)];
        auto* cb = dynamic_cast<TComboBox*>(ctl);
        model_->rows[size_t(row)].value = cb ? cb->GetText() : ctl->Caption();
    }
    TTargetOptionsModel& m = *model_;
    m.assistSel = std::max(0, cbQuorvane->ItemIndex());
    m.sqlRefSel = std::max(0, cbSqlRefer->ItemIndex());
    m.formatSel = std::max(0, cbFormat->ItemIndex());
    m.snipsSel = std::max(0, cbSnips->ItemIndex());
    m.rfSel = std::max(0, cbRfRules->ItemIndex());
}

void TfmTarget::btnOkClick(TObject*) {
    if (!btnOk->Enabled()) return;
    Trace(Name() + L": OK", 3);
    ReadRows();
    model_->Apply(pref_);
    SetModalResult(mrOk);
}

void TfmTarget::btnCancelClick(TObject*) {
    Trace(Name() + L": Cancel", 3);
    SetModalResult(mrCancel);
}

void TfmTarget::FormClose(TObject*, TCloseAction& action) {
    if (imgQV) imgQV->SetHot(false);
    CloseForm(action);
    // ShowTargetForm frees the form itself.
    action = caHide;
}

TfmTarget* TargetFormInstance() { return gInstance; }

TfmTarget* CreateTargetForm(TTargetPref*& pref, HWND editor) {
    if (gInstance || !pref) return nullptr;
    gInstance = new TfmTarget(pref, editor);
    return gInstance;
}

int ShowTargetForm(TTargetPref*& pref, HWND editor) {
    TfmTarget* f = CreateTargetForm(pref, editor);
    if (!f) return 0;
    const int r = f->ShowModal();
    delete f;
    return r;
}

} // namespace qv
