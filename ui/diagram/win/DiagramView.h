// The window that shows a diagram scene: a forms-layer control that paints the scene through
// GDI+ into a back buffer (only what was invalidated), turns mouse, wheel and keys into the
// scene's calls in diagram coordinates, scrolls and zooms, shows the hint of the control under
// the pointer, edits text in place, and carries out what the scene asks of its site (capture,
// cursors, timers, the clipboard, messages to the form, questions, a worker run).
#pragma once
#include "ui/diagram/DgrScene.h"
#include "ui/vcl/win/Controls.h"

namespace qv {

class TMemo;

class TDiagramView : public TCustomControl, public TDiagramSite {
    QV_CLASS(TDiagramView, TCustomControl)
public:
    explicit TDiagramView(TComponent* owner);
    ~TDiagramView() override;

    // The scene shown; the view becomes its site. With owned the scene frees the view.
    void SetScene(TatDiagram* scene, bool ownedByScene);
    TatDiagram* Scene() const { return FScene; }
    // Scroll bars for the scene's extent; after the content or the zoom changed.
    void UpdateScrollBars();
    // Zoom keeping the diagram point under the client point where it is.
    void ZoomAt(int percent, POINT client);
    // The zoom at which every control shows (never above 100 %), scrolled to their corner.
    void ZoomToFit();

    // The site.
    bool HasWindow() const override;
    void Invalidate() override;
    void InvalidateRect(const TDRect& r) override;
    void Capture(bool on) override;
    void SetCursor(int cursor) override;
    void SetFocus() override;
    TDPoint ClientSize() const override;
    void ScrollIntoView(const TDRect& r) override;
    void PostToForm(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t SendToForm(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void PostToSelf(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void StartTimer(int id, unsigned ms) override;
    void StopTimer(int id) override;
    bool SetClipboardText(const std::wstring& text) override;
    std::wstring ClipboardText() override;
    void EditText(const TDRect& r, const std::wstring& text, const TDgrFontSpec& font, bool wrap,
                  std::function<void(const std::wstring&)> commit) override;
    bool AskYesNo(const std::wstring& question) override;
    bool ChooseFile(const std::wstring& title, const std::wstring& filter, std::wstring& path) override;
    void RunBusy(const std::function<void()>& work, const std::function<void()>& poll) override;
    void Resized() override;

    // Ends the in-place editor: its text is kept when commit is true.
    void EndTextEdit(bool commit);
    bool Editing() const { return FEditor != nullptr; }

    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc, const RECT& client) override;

private:
    TDPoint ToDiagram(LPARAM lp) const;
    void PaintInto(HDC dc, const RECT& area);
    void UpdateHint(TDPoint p);
    void ScrollBy(double dx, double dy);

    TatDiagram* FScene = nullptr;
    int FCursor = 0;
    bool FCaptured = false;
    TDiagramControl* FHintControl = nullptr;
    TMemo* FEditor = nullptr;
    std::function<void(const std::wstring&)> FCommit;
    HBITMAP FBuffer = nullptr;
    SIZE FBufferSize{};
    bool FInScroll = false;
};

} // namespace qv
