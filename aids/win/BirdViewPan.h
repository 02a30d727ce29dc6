// The bird's view as a dockable pane beside its editor (left of it unless the user put it
// elsewhere): one pane per editor window, holding the bird's view window (BirdViewWnd.h) over
// the target's editor adapter. Only while the pane shows does it capture the editor's paints;
// hidden, its picture is cleared and rebuilt when it shows again.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "aids/win/BirdViewWnd.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TEditCtrl;

class TBirdViewPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    std::wstring PaneClassName() const override { return L"TBirdViewPan"; }
    void OnResize() override;
    void OnVisChange(bool visible) override;
    bool isPinned() override { return FView && FView->Pinned(); }
    // The view over the adapter ec of the editor window edWnd, made once.
    void Setup(TEditCtrl* ec, HWND edWnd);
    TBirdViewWnd* View() const { return FView.get(); }
    // Shown where the user can see it (docked, floating, its tab the current one).
    bool Showing() const;

private:
    std::unique_ptr<TBirdViewWnd> FView;
};

// The bird's view pane of the editor window, null when none was made.
TBirdViewPan* GetBirdViewPan(HWND editorWnd);
// The editor's bird's view brought forward, or made docked at its left; then its picture is
// rebuilt around the view (a long text only near the current page). Null (logged) when no pane
// could be made or there is no adapter. isPinned and setPinned serve the pane's pin button.
TBirdViewPan* ShowBirdView(HWND editorWnd, TEditCtrl* ec, std::function<bool()> isPinned = nullptr,
                           std::function<void(bool)> setPinned = nullptr);

} // namespace qv
