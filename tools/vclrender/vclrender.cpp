// Renders forms of the forms layer to PNG files (window and frame as the screen shows them):
// a message form, an input query and a form with most controls.
//   qv_vclrender OUTDIR
#include "tools/pngshot/PngShot.h"

#include <tuple>

#include "ui/vcl/win/CtrlSubclass.h"

#include <memory>
#include <string>

#include "ui/vcl/win/Vcl.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/PrefsHint.h"

namespace qv {

namespace {

void Pump() { PumpMessages(100); }

// The form is shown modeless, so control comes back here for the capture. It must still be visible
// when the file is saved, so hiding comes last and the saved result is kept across it. The caller
// keeps ownership of the form.
bool Render(TCustomForm* form, const std::wstring& file) {
    form->Show();
    Pump();
    const bool ok = SaveWindowPng(file, form->Handle());
    form->Hide();
    return ok;
}

// Parent and owner are separate: x and y count from the parent, while the owner frees the control,
// so nothing made here is deleted by hand. An empty caption is not set at all, which leaves
// whatever the control starts with.
template <class T>
T* Add(TWinControl* parent, TComponent* owner, int x, int y, int w, int h, const wchar_t* caption = L"") {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    if (*caption) c->SetCaption(caption);
    return c;
}

// The caller owns the returned form, which is not shown yet. The layout keeps a margin of 12 in
// the client width of 440: list, memo, panel and Cancel button end at 428, for example 214 + 214
// and 353 + 75.
TForm* ControlsForm() {
    auto* f = new TForm(nullptr);
    f->SetCaption(L"Connection");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poScreenCenter);
    f->HandleNeeded();
    f->SetClientWidth(440);
    f->SetClientHeight(330);
    auto* l1 = Add<TLabel>(f, f, 12, 15, 0, 0, L"&Server:");
    auto* server = Add<TEdit>(f, f, 100, 12, 200, 21, L"localhost");
    l1->FFocusControl = server;
    Add<TLabel>(f, f, 12, 42, 0, 0, L"&Database type:");
    auto* type = Add<TComboBox>(f, f, 100, 39, 200, 21);
    type->SetStyle(csDropDownList);
    for (const wchar_t* s : {L"PostgreSQL", L"MariaDB", L"SQLite (ODBC)"}) type->Items()->Add(s);
    type->SetItemIndex(0);
    auto* group = Add<TGroupBox>(f, f, 12, 70, 190, 90, L"Authentication");
    // The radio buttons have the group as parent, so they exclude one another, and 12, 22 inside
    // it is 24, 92 on the form.
    Add<TRadioButton>(group, f, 12, 22, 170, 17, L"&Operating system")->SetChecked(true);
    Add<TRadioButton>(group, f, 12, 44, 170, 17, L"&User and password");
    Add<TCheckBox>(group, f, 12, 66, 170, 17, L"&Save password");
    auto* list = Add<TListBox>(f, f, 214, 76, 214, 84);
    for (const wchar_t* s : {L"postgres", L"template1", L"quorvane_test"}) list->Items()->Add(s);
    list->SetItemIndex(2);
    auto* memo = Add<TMemo>(f, f, 12, 170, 416, 70);
    memo->Lines()->SetText(L"host=localhost port=5432\r\ndbname=quorvane_test");
    auto* panel = Add<TPanel>(f, f, 12, 250, 416, 30, L"Panel with a caption");
    panel->FBevelOuter = bvLowered;
    auto* ok = Add<TButton>(f, f, 272, 295, 75, 25, L"OK");
    ok->SetDefault(true);
    ok->FModalResult = mrOk;
    auto* cancel = Add<TButton>(f, f, 353, 295, 75, 25, L"Cancel");
    cancel->FCancel = true;
    cancel->FModalResult = mrCancel;
    return f;
}

// A list view sorted descending by its integer column (the arrow in the header) and a combo
// box with the edit-key subclass.
TForm* SortedListForm() {
    auto* f = new TForm(nullptr);
    f->SetCaption(L"Tables");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poScreenCenter);
    f->HandleNeeded();
    f->SetClientWidth(360);
    f->SetClientHeight(230);
    Add<TLabel>(f, f, 12, 15, 0, 0, L"&Filter:");
    auto* filter = Add<TMyComboBoxStyleEmb>(f, f, 70, 12, 278, 21);
    filter->SetCaption(L"public.%");
    auto* lv = Add<TListView>(f, f, 12, 42, 336, 176);
    lv->AddColumn(L"Table", 150);
    lv->AddColumn(L"Rows", 90)->FTag = 1;
    lv->AddColumn(L"Size (MB)", 80)->FTag = 2;
    // The row counts order differently as numbers and as text: descending, numbers give 120500,
    // 4200, 9 while text gives 9, 4200, 120500, so the picture tells which comparison ran.
    for (const auto& [name, rows, size] :
         {std::tuple{L"orders", L"120500", L"18.5"}, {L"items", L"9", L"0.1"}, {L"customers", L"4200", L"1.25"}}) {
        TListItem* it = lv->AddItem(name);
        it->SubItems->Add(rows);
        it->SubItems->Add(size);
    }
    lv->HandleNeeded();
    auto* sub = new TListViewSubClass(lv);
    // The first click sorts by Rows ascending and the second on the same column turns the order
    // round.
    sub->ColumnClick(lv->Column(1));
    sub->ColumnClick(lv->Column(1));
    return f;
}

// The tree window: folders with tri-state checks, one expanded, a selection and a sort arrow.
TForm* TreeForm() {
    auto* f = new TForm(nullptr);
    f->SetCaption(L"Objects");
    f->SetBorderStyle(bsSizeable);
    f->SetPosition(poScreenCenter);
    f->HandleNeeded();
    f->SetClientWidth(360);
    f->SetClientHeight(240);
    auto* tree = new TVirtualStringTree(f);
    tree->SetParent(f);
    tree->SetBounds(8, 8, 344, 224);
    tree->AddColumn(L"Name", 220);
    tree->AddColumn(L"Rows", 100);
    // Static, because the callbacks below capture nothing and may run after this function has
    // returned.
    static const wchar_t* const folders[] = {L"Tables", L"Views", L"Procedures"};
    static const wchar_t* const tables[] = {L"customers", L"items", L"orders", L"payments"};
    TVirtualTree& m = tree->Model();
    m.OnInitNode = [](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        // Only level 0 has children. Data must hold a std::wstring exactly, since the any_cast in
        // OnGetText throws on another type.
        init.hasChildren = n->Level() == 0;
        init.checkType = ctTriStateCheckBox;
        if (n->Level() == 0)
            n->Data = std::wstring(folders[n->Index()]);
        else
            n->Data = std::wstring(tables[n->Index()]);
    };
    // The first folder gets all 4 names; a count above 4 would make OnInitNode read past the end
    // of tables.
    m.OnInitChildren = [](TVirtualTree&, PVirtualNode n, unsigned& c) { c = n->Index() == 0 ? 4 : 2; };
    m.OnGetText = [](TVirtualTree&, PVirtualNode n, int col) -> std::wstring {
        // Folders have an empty second column; the third child, index 2, shows 3 * 1250 = 3750.
        if (col == 1) return n->Level() ? std::to_wstring((n->Index() + 1) * 1250) : L"";
        return std::any_cast<std::wstring>(n->Data);
    };
    m.SetRootNodeCount(3);
    tree->HandleNeeded();
    m.Expand(m.Child(nullptr, 0));
    // Before the sort, indexes follow the arrays: 2 is orders, which gets the check, and 1 is
    // items, which is selected.
    m.SetCheckState(m.Child(m.Child(nullptr, 0), 2), csCheckedNormal);
    m.Select(m.Child(m.Child(nullptr, 0), 1));
    m.SortTree(0, sdAscending);
    tree->UpdateSortArrow();
    tree->SetFocusedNode(m.Child(m.Child(nullptr, 0), 1));
    return f;
}

} // namespace

} // namespace qv

using namespace qv;

// The exit code is the number of pictures that could not be saved, or 2 without an output folder.
// Each form lives in its own block, so it is destroyed before the next one is shown.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring dir = argv[1];
    int failures = 0;
    {
        std::unique_ptr<TForm> f(CreateMessageDialog(
            L"The connection to \"quorvane_test\" was lost. Do you want to connect again and repeat the statement?",
            mtConfirmation, mbYesNoCancel));
        failures += !Render(f.get(), dir + L"\\messagedlg.png");
    }
    {
        std::unique_ptr<TForm> f(CreateMessageDialog(L"Done.", mtInformation, TMsgDlgButtons{mbOK}));
        failures += !Render(f.get(), dir + L"\\showmessage.png");
    }
    {
        std::unique_ptr<TForm> f(CreateInputQueryDialog(L"Rename", L"New &name of the snippet:", L"select_all"));
        failures += !Render(f.get(), dir + L"\\inputquery.png");
    }
    {
        std::unique_ptr<TForm> f(ControlsForm());
        failures += !Render(f.get(), dir + L"\\controls.png");
    }
    {
        std::unique_ptr<TForm> f(SortedListForm());
        failures += !Render(f.get(), dir + L"\\sortedlist.png");
    }
    {
        std::unique_ptr<TForm> f(TreeForm());
        failures += !Render(f.get(), dir + L"\\tree.png");
    }
    {
        // The options hint with its title, over a plain form so its corners show.
        std::unique_ptr<TForm> back(new TForm(nullptr));
        back->SetBounds(0, 0, 420, 160);
        back->Show();
        PrefsHintData().title = L"Show keywords after";
        TPrefsHint hint(nullptr);
        // The measured rectangle serves as a size: a result of 280 by 90 would put the hint at 40,
        // 30 to 320, 120, over the back form placed at 0, 0.
        const RECT r = hint.CalcHintRect(300, GetPrefsHintText(31));
        hint.ActivateHint(RECT{40, 30, 40 + r.right, 30 + r.bottom}, GetPrefsHintText(31));
        Pump();
        // The picture is taken of the back form, and the hint appears in it only because it is on
        // the screen at that moment, so it is released afterwards.
        failures += !SaveWindowPng(dir + L"\\prefshint.png", back->Handle());
        hint.ReleaseHandle();
        ClearPrefsHintData();
    }
    return failures;
}
