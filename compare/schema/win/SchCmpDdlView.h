// The DDL of the selected object of a schema compare side by side: two read-only code memos
// with the lines that are not in their longest common run marked (source only on the left,
// target only on the right), a splitter between them and a status line. Its context menu adds
// "Next Change", "Previous Change", "Ignore Case" and "Ignore Blanks" to Copy and Select All;
// the two Ignore marks decide how lines compare and compare again.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/vcl/win/Vcl.h"

namespace qv {

class TSchCmpDdlView : public TPanel {
    QV_CLASS(TSchCmpDdlView, TPanel)
public:
    explicit TSchCmpDdlView(TComponent* owner);
    ~TSchCmpDdlView() override;
    HWND memo[2] = {};
    TPanel* pnlLeft = nullptr;
    TPanel* pnlRight = nullptr;
    TSplitter* Splitter = nullptr;
    TStatusBar* stBar = nullptr;
    bool ignoreCase = false, ignoreBlanks = false;
    // Only the left memo (a one-sided compare).
    void SetOneSided(bool oneSided);
    bool OneSided() const { return oneSided_; }
    // Both texts shown and compared; the marks follow.
    void DoCompareText(const std::wstring& left, const std::wstring& right);
    void SetStatus(const std::wstring& text) { stBar->SetSimpleText(text); }
    // The kind's highlighter on both memos (plain text for kinds without one).
    void SetLexer(int dbType);
    // The lines marked on a side (0-based), after the last compare.
    const std::vector<int>& Marked(int side) const { return marked_[side]; }
    // Moves the caret of both memos to the next (or previous) marked line; false when none.
    bool GotoChange(bool next);
    bool HasChanges() const { return !marked_[0].empty() || !marked_[1].empty(); }
    std::wstring Text(int side) const;
    // The width of the left pane (the source tree follows it) and its change.
    int LeftWidth() const { return pnlLeft->Width(); }
    void SetLeftWidth(int w);
    std::function<void()> OnSplitterMoved;

private:
    void Layout();
    void MenuAt(int side, POINT screen);
    void Compare();
    std::wstring texts_[2];
    std::vector<int> marked_[2];
    int current_ = -1; // the marked line of the left side the caret went to, or of the right
    bool oneSided_ = false;
};

} // namespace qv
