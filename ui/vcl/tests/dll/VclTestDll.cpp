// A second copy of the forms layer in a DLL: a form with an edit box and a default button,
// shown without a modal loop, so that a test program with its own copy can drive both.
#include <windows.h>

#include "ui/vcl/win/Vcl.h"

namespace qv {

namespace {
TForm* gForm = nullptr;
TEdit* gEdit = nullptr;
int gClicks = 0;
} // namespace

extern "C" __declspec(dllexport) HWND DllOpenForm() {
    gForm = new TForm(nullptr);
    gForm->SetCaption(L"DLL form");
    gForm->SetBounds(420, 10, 300, 160);
    gEdit = new TEdit(gForm);
    gEdit->SetParent(gForm);
    gEdit->SetBounds(10, 10, 200, 21);
    auto* ok = new TButton(gForm);
    ok->SetParent(gForm);
    ok->SetCaption(L"OK");
    ok->SetDefault(true);
    ok->SetBounds(10, 50, 75, 25);
    ok->OnClick = [](TObject*) { ++gClicks; };
    gForm->Show();
    return gForm->Handle();
}

extern "C" __declspec(dllexport) HWND DllEditHandle() { return gEdit ? gEdit->Handle() : nullptr; }
extern "C" __declspec(dllexport) int DllClicks() { return gClicks; }
extern "C" __declspec(dllexport) void DllCloseForm() {
    delete gForm;
    gForm = nullptr;
    gEdit = nullptr;
}

} // namespace qv
