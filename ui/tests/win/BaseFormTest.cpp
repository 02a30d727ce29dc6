// The base form under Wine: placement and list-view columns saved on close and restored on the
// next first show through the forms file, a form never shown writing nothing, a saved place
// off the desktop brought back, a fixed border keeping its size.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "ui/win/BaseForm.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

// A forms file of the test's own, put back afterwards.
class TFormsFileGuard {
public:
    TFormsFileGuard() {
        path = std::filesystem::temp_directory_path() / "qv-baseform-test.ini";
        std::filesystem::remove(path);
        SetFormsIniFileName(path.wstring());
    }
    ~TFormsFileGuard() {
        SetFormsIniFileName(L"");
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    std::filesystem::path path;
};

TBaseForm* NewForm(TBaseForm** var, TFormBorderStyle border = bsSizeable) {
    auto* f = new TBaseForm(nullptr);
    f->SetBorderStyle(border);
    f->SetBounds(10, 10, 300, 200);
    auto* lv = new TListView(f);
    lv->SetName(L"lvCols");
    lv->SetParent(f);
    lv->SetBounds(5, 5, 250, 150);
    lv->AddColumn(L"A", 50);
    lv->AddColumn(L"B", 60);
    f->InitForm(var, L"Saved form", bfSaveState);
    return f;
}

void CloseAndFree(TBaseForm* f) {
    TCloseAction action = caHide;
    f->CloseForm(action);
    EXPECT_EQ(action, caFree);
    delete f;
}

TListView* List(TBaseForm* f) { return static_cast<TListView*>(f->FindComponent(L"lvCols")); }

} // namespace

TEST(BaseForm, StateRoundTripThroughTheFormsFile) {
    TFormsFileGuard file;
    TBaseForm* var = nullptr;

    // Closed before it was ever shown: nothing written.
    TBaseForm* f = NewForm(&var);
    EXPECT_EQ(var, f);
    EXPECT_TRUE(IsFormAlive(f));
    CloseAndFree(f);
    EXPECT_EQ(var, nullptr);
    EXPECT_FALSE(std::filesystem::exists(file.path));

    f = NewForm(&var);
    f->Show();
    PumpQueued(1);
    EXPECT_TRUE(::GetWindowLongW(f->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    f->SetBounds(100, 120, 400, 300);
    List(f)->SetTag(-2);
    List(f)->Column(1)->SetWidth(90);
    CloseAndFree(f);
    EXPECT_FALSE(IsFormAlive(f));
    {
        TIniFile ini(file.path.wstring());
        EXPECT_EQ(ini.ReadInteger(L"TBaseForm", L"pos_x", 0), 100);
        EXPECT_EQ(ini.ReadInteger(L"TBaseForm", L"width", 0), 400);
        EXPECT_EQ(ini.ReadInteger(L"TBaseForm.lvCols", L"tag", 0), -2);
        EXPECT_EQ(ini.ReadInteger(L"TBaseForm.lvCols", L"cw_1", 0), 90);
    }

    f = NewForm(&var);
    f->Show();
    PumpQueued(1);
    EXPECT_EQ(f->Left(), 100);
    EXPECT_EQ(f->Top(), 120);
    EXPECT_EQ(f->Width(), 400);
    EXPECT_EQ(f->Height(), 300);
    EXPECT_EQ(List(f)->Tag(), -2);
    EXPECT_EQ(List(f)->Column(1)->Width(), 90);
    CloseAndFree(f);

    // A place saved on a monitor that is gone comes back inside the work area; a fixed border
    // takes only the position.
    {
        TIniFile ini(file.path.wstring());
        ini.WriteInteger(L"TBaseForm", L"pos_x", -5000);
        ini.WriteInteger(L"TBaseForm", L"pos_y", -3000);
        ini.WriteInteger(L"TBaseForm", L"width", 20000);
        ini.UpdateFile();
    }
    const std::vector<TMonitorArea> monitors = DesktopMonitors();
    ASSERT_FALSE(monitors.empty());
    f = NewForm(&var, bsDialog);
    f->Show();
    PumpQueued(1);
    EXPECT_EQ(f->Width(), 300);
    EXPECT_EQ(f->Height(), 200);
    bool inside = false;
    for (const TMonitorArea& m : monitors)
        inside |= f->Left() >= m.work.left && f->Top() >= m.work.top && f->Left() + f->Width() <= m.work.right &&
                  f->Top() + f->Height() <= m.work.bottom;
    EXPECT_TRUE(inside) << f->Left() << "," << f->Top();
    CloseAndFree(f);
    f = NewForm(&var);
    f->Show();
    PumpQueued(1);
    EXPECT_LE(f->Width(), monitors[0].work.right - monitors[0].work.left);
    CloseAndFree(f);
}

// The combo box helpers of product forms: the most recent text first, drop-down lists drawn by
// the owner (through owned components too), children enabled and disabled together.
TEST(BaseForm, ComboHelpersAndChildren) {
    TForm form(nullptr);
    auto* combo = new TComboBox(&form);
    combo->SetParent(&form);
    for (const wchar_t* s : {L"a", L"b", L"c"}) combo->Items()->Add(s);
    auto items = [&] {
        std::wstring s;
        for (int i = 0; i < combo->Items()->Count(); ++i) s += combo->Items()->Get(i);
        return s;
    };
    PutComboTextFirst(combo, L"b", true);
    EXPECT_EQ(items(), L"bac");
    EXPECT_EQ(combo->ItemIndex(), 0);
    PutComboTextFirst(combo, L"", true);
    EXPECT_EQ(items(), L"bac");
    PutComboTextFirst(combo, L"d", false);
    EXPECT_EQ(items(), L"dbac");

    auto* list = new TComboBox(&form);
    list->SetStyle(csDropDownList);
    auto* inner = new TPanel(&form);
    auto* nested = new TComboBox(inner);
    nested->SetStyle(csDropDownList);
    AdjustComboBoxes(&form);
    EXPECT_EQ(list->Style(), csOwnerDrawFixed);
    EXPECT_EQ(nested->Style(), csOwnerDrawFixed);
    EXPECT_EQ(combo->Style(), csDropDown);

    SetChildrenEnabled(&form, false);
    EXPECT_FALSE(combo->Enabled());
    SetChildrenEnabled(&form, true);
    EXPECT_TRUE(combo->Enabled());
}

} // namespace qv
