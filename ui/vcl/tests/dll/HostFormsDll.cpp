// Forms of the layer inside the test host program (tools/testhost --forms): they live in the
// host's own message loop, so their keys reach them only through the layer's key hook.
// HostFormsCommand(main, command, 0):
//   1 opens the modeless form (two edit boxes, OK as default, Cancel as cancel button): its window;
//   2 the modeless form's state: the focused control (1 first edit, 2 second edit, 3 OK,
//     4 Cancel, 0 other) | OK clicks << 8 | Cancel clicks << 16;
//   3 shows the modal form (post it: it returns when the form closes): its modal result;
//   4 the last modal result, -1 while the modal form shows, 0 before;
//   5 the modal form's window while it shows, else 0.
#include <windows.h>

#include "ui/vcl/win/Vcl.h"

namespace qv {

namespace {

struct TTwoEdits {
    TForm* form;
    TEdit *first, *second;
    TButton *ok, *cancel;
    explicit TTwoEdits(const wchar_t* caption, int left) {
        form = new TForm(nullptr);
        form->SetCaption(caption);
        form->SetBounds(left, 60, 320, 170);
        first = NewControl<TEdit>(form, form, L"edFirst", 10, 10, 200, 21);
        second = NewControl<TEdit>(form, form, L"edSecond", 10, 40, 200, 21);
        ok = NewControl<TButton>(form, form, L"btnOk", 10, 90, 75, 25, L"OK");
        ok->SetDefault(true);
        cancel = NewControl<TButton>(form, form, L"btnCancel", 95, 90, 75, 25, L"Cancel");
        cancel->FCancel = true;
    }
};

TTwoEdits* gModeless = nullptr;
TTwoEdits* gModal = nullptr;
int gOkClicks = 0, gCancelClicks = 0;
LRESULT gModalResult = 0;

LRESULT FocusIndex() {
    if (!gModeless) return 0;
    HWND f = ::GetFocus();
    if (f == gModeless->first->Handle()) return 1;
    if (f == gModeless->second->Handle()) return 2;
    if (f == gModeless->ok->Handle()) return 3;
    if (f == gModeless->cancel->Handle()) return 4;
    return 0;
}

} // namespace

extern "C" __declspec(dllexport) LRESULT HostFormsCommand(HWND, WPARAM command, LPARAM) {
    switch (command) {
        case 1:
            if (!gModeless) {
                gModeless = new TTwoEdits(L"Host loop form", 60);
                gModeless->ok->OnClick = [](TObject*) { ++gOkClicks; };
                gModeless->cancel->OnClick = [](TObject*) { ++gCancelClicks; };
                gModeless->form->Show();
                gModeless->form->SetActiveControl(gModeless->first);
            }
            return reinterpret_cast<LRESULT>(gModeless->form->Handle());
        case 2:
            return FocusIndex() | (gOkClicks << 8) | (gCancelClicks << 16);
        case 3: {
            if (gModal) return 0;
            TTwoEdits modal(L"Host modal form", 420);
            modal.ok->FModalResult = mrOk;
            modal.cancel->FModalResult = mrCancel;
            gModal = &modal;
            gModalResult = -1;
            modal.form->SetActiveControl(modal.second);
            gModalResult = modal.form->ShowModal();
            gModal = nullptr;
            delete modal.form;
            return gModalResult;
        }
        case 4:
            return gModalResult;
        case 5:
            return gModal && gModal->form->HandleAllocated() ? reinterpret_cast<LRESULT>(gModal->form->Handle()) : 0;
    }
    return 0;
}

} // namespace qv
