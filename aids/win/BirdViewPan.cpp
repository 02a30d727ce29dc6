#include "aids/win/BirdViewPan.h"

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "ui/PanBmp.h"

namespace qv {

void TBirdViewPan::OnResize() {
    TDockablePan::OnResize();
    if (FView && FView->Handle())
        ::SetWindowPos(FView->Handle(), nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TBirdViewPan::OnVisChange(bool visible) {
    TDockablePan::OnVisChange(visible);
    if (FView && !visible) FView->Clear();
}

void TBirdViewPan::Setup(TEditCtrl* ec, HWND edWnd) {
    if (FView || !ec || !Window()) return;
    FView = std::make_unique<TBirdViewWnd>(Window(), RECT{0, 0, PanelWidth(), PanelHeight()}, ec, edWnd, 4);
}

bool TBirdViewPan::Showing() const { return FView && FView->Handle() && ::IsWindowVisible(FView->Handle()); }

TBirdViewPan* GetBirdViewPan(HWND editorWnd) {
    return dynamic_cast<TBirdViewPan*>(FindPaneAt(IsPaneOf<TBirdViewPan>, editorWnd, L""));
}

TBirdViewPan* ShowBirdView(HWND editorWnd, TEditCtrl* ec, std::function<bool()> isPinned,
                           std::function<void(bool)> setPinned) {
    if (!ec) return nullptr;
    TBirdViewPan* p = GetBirdViewPan(editorWnd);
    if (p) {
        p->Activate();
    } else {
        try {
            static TBmpRsrc icon{2, false, L"bmpTabBird", nullptr, nullptr};
            p = TDockablePan::CreateNew<TBirdViewPan>(L"Bird's View", L"Bird's View",
                                                      RsrcBmpExists(icon) ? &icon : nullptr, editorWnd, 1, 0, dcEdLeft);
            p->Setup(ec, editorWnd);
            if (p->View()) {
                p->View()->isPinned = std::move(isPinned);
                p->View()->setPinned = std::move(setPinned);
            }
        } catch (const std::exception& e) {
            LogWrite(L"Bird's view: " + ExceptionText(e));
            return nullptr;
        }
    }
    if (!p->View()) {
        LogWrite(L"Bird's view: its picture window could not be made");
        return p;
    }
    ::UpdateWindow(p->View()->Handle());
    p->View()->Rebuild(false);
    return p;
}

} // namespace qv
