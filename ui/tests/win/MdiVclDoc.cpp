// A document window of the MDI tests that is a control of this module's forms layer (kept
// apart from the panes' headers, whose colour names clash with the forms layer's).
#include <windows.h>

#include <string>

#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

class TMdiPanelDoc : public TPanel {
public:
    explicit TMdiPanelDoc(HWND client) : TPanel(nullptr) { FParentWindow = client; }

protected:
    void CreateParams(TCreateParams& p) override {
        TPanel::CreateParams(p);
        p.ExStyle |= WS_EX_MDICHILD;
        p.Style |= WS_CAPTION | WS_THICKFRAME | WS_VISIBLE;
    }
};

} // namespace

// A forms-layer panel made a document of client, with its caption and hint; *keep holds the
// object for FreeVclMdiDoc.
HWND MakeVclMdiDoc(HWND client, const std::wstring& caption, const std::wstring& hint, void** keep) {
    auto* d = new TMdiPanelDoc(client);
    d->SetBounds(0, 0, 200, 150);
    d->SetCaption(caption);
    d->SetHint(hint);
    *keep = d;
    return d->Handle();
}

void FreeVclMdiDoc(void* keep) { delete static_cast<TMdiPanelDoc*>(keep); }

} // namespace qv
