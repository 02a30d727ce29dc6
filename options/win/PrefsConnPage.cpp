// The options dialog's connection-settings mode: the fields of one stored connection in rows
// of a label and an edit, in place of the lists and the snippet fields of the other modes.
#include "options/ConnSettings.h"
#include "options/win/PrefsForm.h"

#include "foundation/LogUnit.h"

namespace qv {

namespace {

constexpr int kConnW = 500, kMargin = 8, kConnRowH = 28, kConnLabelW = 130, kButtonsH = 44;

} // namespace

// Hides the controls of the other modes, sizes the window to the number of fields, and adds a
// label and an edit for each field. The edits are stored in field order, which ConnSave relies on.
void TfmPrefs::BuildConnPage() {
    for (TControl* c : {static_cast<TControl*>(TabLeftPnl), static_cast<TControl*>(TabTopPnl)}) c->SetVisible(false);
    for (TControl* c :
         {static_cast<TControl*>(lblCaption), static_cast<TControl*>(edCaption), static_cast<TControl*>(lblKeyChar),
          static_cast<TControl*>(cbKeyChar), static_cast<TControl*>(lblCase), static_cast<TControl*>(cbCase),
          static_cast<TControl*>(lblAction), static_cast<TControl*>(cbAction), static_cast<TControl*>(lblFmtStyle),
          static_cast<TControl*>(cbFmtStyle), static_cast<TControl*>(lblText), static_cast<TControl*>(TabMemo)})
        c->SetVisible(false);
    const int rows = TConnSettings::cfCount;
    SetClientWidth(kConnW);
    // Ten fields, for example, would need 8 + 10 * 28 + 8 + 44 = 340.
    SetClientHeight(kMargin + rows * kConnRowH + kMargin + kButtonsH);
    const int panelW = kConnW - 2 * kMargin;
    TabClientPnl->SetBounds(kMargin, kMargin, panelW, rows * kConnRowH);
    // Has to exist before the loop, which takes the first texts from it.
    conn = std::make_unique<TConnSettings>(*prefs, args_.connCaption);
    for (int f = 0; f < rows; ++f) {
        const auto field = static_cast<TConnSettings::TField>(f);
        const int y = f * kConnRowH;
        const std::wstring n = std::to_wstring(f);
        lblConn.push_back(NewControl<TLabel>(this, TabClientPnl, (L"lblConn" + n).c_str(), 0, y + 4, kConnLabelW, 15,
                                             TConnSettings::Label(field)));
        TEdit* ed = NewControl<TEdit>(this, TabClientPnl, (L"edConn" + n).c_str(), kConnLabelW + 6, y,
                                      panelW - kConnLabelW - 6, 21);
        ed->SetAnchors({akLeft, akTop, akRight});
        ed->SetText(conn->Get(field));
        // Without a stored connection behind the page the fields are shown but cannot be edited.
        ed->SetEnabled(conn->Conn() != nullptr);
        edConn.push_back(ed);
    }
}

// True lets the caller go on, also when this page was never built and there is nothing to save.
// False means that the user has been told why.
bool TfmPrefs::ConnSave() {
    if (!conn || edConn.size() != size_t(TConnSettings::cfCount)) return true;
    std::vector<std::wstring> texts;
    for (TEdit* ed : edConn) texts.push_back(ed->GetText());
    // cfCount doubles as "no field", so a reason that concerns no single field moves no focus and
    // indexes nothing below.
    TConnSettings::TField bad = TConnSettings::cfCount;
    const std::wstring why = conn->Set(texts, bad);
    if (why.empty()) return true;
    ShowWarning(why);
    if (bad < TConnSettings::cfCount) {
        edConn[size_t(bad)]->SetFocus();
        edConn[size_t(bad)]->SelectAll();
    }
    return false;
}

} // namespace qv
