#include "ui/win/BaseForm.h"
#include "ui/win/SplitterEx.h"

#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

std::vector<TBaseForm*>& LiveForms() {
    static std::vector<TBaseForm*> forms;
    return forms;
}

void LeaveLiveList(TBaseForm* f) {
    auto& v = LiveForms();
    v.erase(std::remove(v.begin(), v.end(), f), v.end());
}

std::wstring& FormsIniOverride() {
    static std::wstring name;
    return name;
}

TRect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

bool FixedBorder(TFormBorderStyle b) { return b == bsNone || b == bsSingle || b == bsDialog; }

BOOL CALLBACK AddMonitor(HMONITOR mon, HDC, LPRECT, LPARAM data) {
    MONITORINFO mi{sizeof(mi)};
    if (::GetMonitorInfoW(mon, &mi))
        reinterpret_cast<std::vector<TMonitorArea>*>(data)->push_back({ToRect(mi.rcMonitor), ToRect(mi.rcWork)});
    return TRUE;
}

} // namespace

std::vector<TMonitorArea> DesktopMonitors() {
    std::vector<TMonitorArea> v;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&v));
    return v;
}

const std::wstring& FormsIniFileName() {
    static std::wstring name;
    name = FormsIniOverride().empty() ? GetIniFile() : FormsIniOverride();
    return name;
}

void SetFormsIniFileName(const std::wstring& name) { FormsIniOverride() = name; }

std::unique_ptr<TIniFile> OpenFormsIni() { return std::make_unique<TIniFile>(FormsIniFileName()); }

const std::vector<TBaseForm*>& BaseForms() { return LiveForms(); }

void DropLiveForm(const TBaseForm* form) { LeaveLiveList(const_cast<TBaseForm*>(form)); }

bool ClosingAllForms = false;

bool IsFormAlive(const TBaseForm* form) {
    const auto& v = LiveForms();
    return std::find(v.begin(), v.end(), form) != v.end();
}

void AdjustComboBoxes(TComponent* c) {
    for (int i = 0; i < c->ComponentCount(); ++i) {
        TComponent* k = c->Components(i);
        if (auto* cmb = dynamic_cast<TComboBox*>(k)) {
            if (cmb->Style() == csDropDownList) cmb->SetStyle(csOwnerDrawFixed);
        } else {
            AdjustComboBoxes(k);
        }
    }
}

void PutComboTextFirst(TComboBox* combo, const std::wstring& text, bool select) {
    if (text.empty()) return;
    TStrings* items = combo->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Get(i) == text) {
            items->Delete(i);
            break;
        }
    items->Insert(0, text);
    if (select) combo->SetItemIndex(0);
}

void SetChildrenEnabled(TWinControl* container, bool enabled) {
    for (int i = 0; i < container->ControlCount(); ++i) container->Controls(i)->SetEnabled(enabled);
}

void TBaseForm::DefineProps(TClassBuilder<TBaseForm>&) {}
QV_IMPLEMENT_CLASS(TBaseForm);

TBaseForm::TBaseForm(TComponent* owner) : TForm(owner) {}

TBaseForm::~TBaseForm() {
    TraceTitled(Name(), L"Destroy");
    if (fmVar) *fmVar = nullptr;
    LeaveLiveList(this);
}

void TBaseForm::InitForm(TBaseForm** formVar, const std::wstring& caption, unsigned options) {
    TraceTitled(Name(), L"Create");
    FSaveState = options;
    fmVar = formVar;
    if (fmVar) *fmVar = this;
    SetCaption(caption);
    UseSplitterEx(this);
    if (!IsFormAlive(this)) LiveForms().push_back(this);
    AdjustComboBoxes(this);
}

void TBaseForm::CloseForm(TCloseAction& action) {
    TraceTitled(Name(), L"Release");
    action = caFree;
    if (fmVar) *fmVar = nullptr;
    fmVar = nullptr;
    SaveFormState();
    LeaveLiveList(this);
}

void TBaseForm::SaveFormState() {
    if (!(FSaveState & bfSaveState) || !FIsLoaded) return;
    try {
        auto ini = OpenFormsIni();
        SaveState(*ini);
        ini->UpdateFile();
    } catch (const std::exception& e) {
        TraceTitled(Name(), L"forms file not saved: " + ExceptionText(e));
    }
}

TFormState TBaseForm::CurrentState() const {
    TFormState s;
    s.bounds = {Left(), Top(), Left() + Width(), Top() + Height()};
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* lv = dynamic_cast<TListView*>(Components(i)); lv && lv->FShowColumnHeaders) {
            TListColumnsState l{lv->Name(), static_cast<std::int32_t>(lv->Tag()), {}};
            for (int c = 0; c < lv->Columns()->Count(); ++c) l.widths.push_back(lv->Column(c)->Width());
            s.lists.push_back(std::move(l));
        }
    return s;
}

void TBaseForm::LoadState(const TIniFile& ini) {
    TFormState s = CurrentState();
    const TRect current = s.bounds;
    if (!LoadFormState(ini, ClassName(), s)) {
        CenterOnMonitor();
        return;
    }
    if (s.windowState == 2) {
        SetWindowState(wsMaximized);
    } else {
        const TRect r = PlaceLoadedForm(DesktopMonitors(), s, current, FixedBorder(FBorderStyle));
        SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    FPosition = poDefault; // placed: nothing re-places it on later shows
    for (const TListColumnsState& l : s.lists)
        if (auto* lv = dynamic_cast<TListView*>(FindComponent(l.name))) {
            lv->SetTag(l.tag);
            for (int c = 0; c < lv->Columns()->Count() && c < int(l.widths.size()); ++c)
                lv->Column(c)->SetWidth(l.widths[std::size_t(c)]);
        }
}

void TBaseForm::SaveState(TIniFile& ini) {
    TFormState s = CurrentState();
    s.windowState = static_cast<int>(WindowState());
    if (HandleAllocated()) {
        WINDOWPLACEMENT wp{sizeof(wp)};
        if (::GetWindowPlacement(FHandle, &wp)) {
            // The restored rectangle is in work-area coordinates: back to the desktop's.
            MONITORINFO mi{sizeof(mi)};
            ::GetMonitorInfoW(::MonitorFromRect(&wp.rcNormalPosition, MONITOR_DEFAULTTONEAREST), &mi);
            const int dx = mi.rcWork.left - mi.rcMonitor.left, dy = mi.rcWork.top - mi.rcMonitor.top;
            const RECT& r = wp.rcNormalPosition;
            s.bounds = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
    }
    qv::SaveFormState(ini, ClassName(), s);
}

void TBaseForm::CenterOnMonitor() {
    POINT p{};
    ::GetCursorPos(&p);
    const TRect r = CenterOnMonitorAt(DesktopMonitors(), {p.x, p.y}, Width(), Height());
    SetBounds(r.left, r.top, Width(), Height());
}

void TBaseForm::MoveToCursor() {
    POINT p{};
    ::GetCursorPos(&p);
    const TRect r = MoveToPoint(DesktopMonitors(), {p.x, p.y}, Width(), Height());
    SetBounds(r.left, r.top, Width(), Height());
}

void TBaseForm::CreateParams(TCreateParams& p) {
    TForm::CreateParams(p);
    p.ExStyle |= WS_EX_APPWINDOW;
}

void TBaseForm::DoShow() {
    TForm::DoShow();
    bool placed = true;
    if ((FSaveState & bfSaveState) && !FIsLoaded) {
        try {
            auto ini = OpenFormsIni();
            LoadState(*ini);
            FIsLoaded = true;
        } catch (const std::exception& e) {
            TraceTitled(Name(), L"forms file not read: " + ExceptionText(e));
            placed = false;
        }
    }
    if (placed && (FSaveState & bfCenterOnMonitor)) CenterOnMonitor();
    if (auto* corner = dynamic_cast<TControl*>(FindComponent(L"cornerImage")))
        if (TWinControl* parent = corner->Parent()) {
            RECT rc{};
            ::GetClientRect(parent->Handle(), &rc);
            corner->SetBounds(rc.right - corner->Width(), rc.bottom - corner->Height(), corner->Width(),
                              corner->Height());
        }
}

void TBaseForm::WndProc(TMessage& m) {
    if (m.Msg == WM_HELP) {
        m.Result = TRUE;
        return;
    }
    TForm::WndProc(m);
}

} // namespace qv
