// The document tab strip against a recording site and a fake client: tab geometry, captions
// cut to 200 pixels, the close button, dragging, scrolling and the menu.
#include <gtest/gtest.h>

#include <map>

#include "ui/MdiTabs.h"
#include "ui/PanMenu.h"
#include "ui/tests/FakeSite.h"

namespace qv {

namespace {

// Documents are plain numbers here. A document missing from a map reads as unmodified or as an
// empty text, so a test fills in only what it needs. The actions asked for are logged as text in
// calls, in their order.
struct TFakeClient : TMdiTabsHost {
    std::uintptr_t active = 0;
    std::map<std::uintptr_t, std::wstring> texts, files;
    std::map<std::uintptr_t, bool> modified;
    std::vector<std::wstring> calls;
    bool scrivlet = false;
    int created = 0, freed = 0;
    std::uintptr_t ActiveDoc() override { return active; }
    bool IsModified(std::uintptr_t d) override { return modified[d]; }
    std::wstring FileName(std::uintptr_t d) override { return files[d]; }
    std::wstring DocHint(std::uintptr_t) override { return {}; }
    std::wstring DocText(std::uintptr_t d) override { return texts[d]; }
    void CloseDoc(std::uintptr_t d) override { calls.push_back(L"close " + std::to_wstring(d)); }
    void ActivateDoc(std::uintptr_t d) override { calls.push_back(L"activate " + std::to_wstring(d)); }
    void TabMoved(int o, int n) override {
        calls.push_back(L"moved " + std::to_wstring(o) + L">" + std::to_wstring(n));
    }
    void TabManager() override { calls.push_back(L"manager"); }
    void OpenFolder(const std::wstring& f) override { calls.push_back(L"folder " + f); }
    bool HostIsScrivlet() override { return scrivlet; }
    void FrameChanged() override { calls.push_back(L"frame"); }
    TColor PanelColor() override { return RGBColor(211, 218, 237); }
    void TabCreated(TMdiTab&) override { ++created; }
    void TabFreed(TMdiTab&) override { ++freed; }
};

// The strip keeps working with the site and the client given to it, so it is declared last and
// destroyed first.
struct MdiStrip : ::testing::Test {
    TFakeSite site;
    TFakeClient client;
    std::unique_ptr<TMdiTabsPan> strip;
    // Captions that a test has set beforehand are kept; the others become Query1.sql and so on.
    // They must be there before the tabs are added and Refresh measures them. Documents are
    // numbered from 1, tabs from 0.
    void Open(int docs, int width = 600) {
        site.bounds = {0, 0, width, 22};
        for (int i = 1; i <= docs; ++i)
            if (!client.texts.count(i)) client.texts[i] = L"Query" + std::to_wstring(i) + L".sql";
        strip = std::make_unique<TMdiTabsPan>(1, &site, 0, &client);
        for (int i = 1; i <= docs; ++i) strip->TabAdd(static_cast<std::uintptr_t>(i), false);
        strip->Refresh(false);
        strip->Show(true);
    }
    std::vector<std::uintptr_t> Order() const {
        std::vector<std::uintptr_t> v;
        for (int i = 0; i < strip->TabCount(); ++i) v.push_back(strip->Tab(i)->Doc());
        return v;
    }
    // A tab's left counts from the start of the row, so the scroll offset is taken off to get the
    // point in the strip. dx is the distance from the tab's left edge.
    TMouseData At(std::uint32_t msg, TMdiTab* t, int dx, std::uintptr_t btn = 0) {
        return Mouse(msg, t->left - strip->offs.x + dx, t->top + 5, btn);
    }
};

TEST_F(MdiStrip, TabGeometryAndTheOnlyTabIsActive) {
    Open(1);
    EXPECT_EQ(MdiStripHeight(), 22);
    TMdiTab* t = strip->Tab(0);
    EXPECT_EQ(strip->activeTab, t) << "one document: active before any activation";
    EXPECT_EQ(t->Height, 20);
    EXPECT_EQ(t->top, 2);
    EXPECT_EQ(t->left, 4);
    // The active tab is measured with captWidthB and has room for the close button; the inactive
    // one further down uses captWidth and has none. The active tab is also 2 pixels higher, 20
    // against 18.
    EXPECT_EQ(t->Width, 4 + 11 + t->captWidthB + 13 + 8);

    client.texts[2] = L"Second.sql";
    strip->TabAdd(2, true);
    client.active = 2;
    // The change of the client's active document reaches the strip only here: Refresh asks for it,
    // and the tab active until then becomes prevTab.
    strip->Refresh(false);
    TMdiTab* a = strip->Tab(0);
    TMdiTab* b = strip->Tab(1);
    EXPECT_EQ(strip->activeTab, b);
    EXPECT_EQ(strip->prevTab, a);
    EXPECT_EQ(a->top, 22 - 18 - 1);
    EXPECT_EQ(a->Width, 4 + 10 + a->captWidth + 8);
    EXPECT_EQ(b->left, a->Right());
    EXPECT_EQ(client.created, 2);
    strip->TabDel(a);
    EXPECT_EQ(client.freed, 1);
    // The cast selects the overload that finds the tab by its document instead of by pointer.
    strip->TabDel(std::uintptr_t(2));
    EXPECT_FALSE(site.visible) << "no tab left: the strip hides";
}

TEST_F(MdiStrip, LongCaptionsAreCutAndRightAlignmentKeepsTheEnd) {
    client.texts[1] = std::wstring(40, L'a') + L"_end_of_name.sql"; // 56 characters, 336 pixels
    Open(2);
    client.active = 2; // not active: its caption has exactly its 200 pixels
    strip->Refresh(false);
    TMdiTab* t = strip->Tab(0);
    EXPECT_EQ(t->captWidth, 200);
    EXPECT_EQ(t->captWidthB, 200);
    // Position 4 aligns the caption to the right, so the cut falls at its start: the dots come
    // first and the file name's end stays readable. At 6 pixels a character at most 33 fit into
    // the 200.
    t->captPos = 4;
    site.canvas[1].ops.clear();
    t->Paint();
    // Either canvas may receive the caption, so both are searched. The second was emptied before
    // painting and is read last, so a text found there wins over older ones in the first.
    std::wstring drawn;
    for (const auto& o : site.canvas[0].ops)
        if (o.kind == "draw") drawn = o.text;
    for (const auto& o : site.canvas[1].ops)
        if (o.kind == "draw") drawn = o.text;
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.substr(0, 3), L"...");
    EXPECT_EQ(drawn.substr(drawn.size() - 16), L"_end_of_name.sql");
    EXPECT_LE(static_cast<int>(drawn.size()) * 6, 200);
}

TEST_F(MdiStrip, CloseButtonClosesOtherwiseActivates) {
    Open(2);
    client.active = 1;
    strip->Refresh(false);
    TMdiTab* t = strip->Tab(0);
    const TRect c = t->CloseRect();
    TMouseData over = Mouse(wmMouseMove, c.left + 1, c.top + 1);
    // The move sets overX, which marks the pointer as being over the close button.
    strip->MouseMove(over);
    EXPECT_TRUE(t->overX);
    TMouseData down = Mouse(wmLButtonDown, c.left + 1, c.top + 1, mkLButton);
    strip->MouseDown(down);
    EXPECT_EQ(client.calls.back(), L"close 1");
    EXPECT_EQ(strip->dragTab, nullptr) << "no drag from the close button";
    TMouseData up = Mouse(wmLButtonUp, c.left + 1, c.top + 1);
    strip->MouseUp(up);
    // The same press on an inactive tab, 20 pixels in, activates the document instead of closing
    // it.
    TMouseData other = At(wmLButtonDown, strip->Tab(1), 20, mkLButton);
    strip->MouseDown(other);
    EXPECT_EQ(client.calls.back(), L"activate 2");
    EXPECT_FALSE(strip->Tab(1)->overX) << "only the active tab has the button";
}

TEST_F(MdiStrip, DraggingReordersNeighboursAndReturnsWhenOff) {
    Open(3);
    client.active = 1;
    strip->Refresh(false);
    TMdiTab* first = strip->Tab(0);
    TMouseData down = At(wmLButtonDown, first, 30, mkLButton);
    strip->MouseDown(down);
    // Whatever the press itself logged is dropped, so the comparison below sees the moves alone.
    client.calls.clear();
    // Five pixels from the press at 30, just under the threshold of 6.
    TMouseData small = At(wmMouseMove, first, 35, mkLButton);
    strip->MouseMove(small);
    EXPECT_EQ(Order(), (std::vector<std::uintptr_t>{1, 2, 3})) << "less than 6 pixels moves nothing";
    TMouseData onSecond = At(wmMouseMove, strip->Tab(1), 10, mkLButton);
    strip->MouseMove(onSecond);
    EXPECT_EQ(Order(), (std::vector<std::uintptr_t>{2, 1, 3}));
    // The log names the neighbour's move, not the dragged tab's: document 2 went from place 1 to
    // place 0. On the way back document 1 does the same, so the same text is logged again.
    EXPECT_EQ(client.calls, (std::vector<std::wstring>{L"moved 1>0"}));
    EXPECT_EQ(site.screenCursor, pcDrag);
    // The strip is 22 high, so y = 40 is below it even though x is within its width.
    TMouseData off = Mouse(wmMouseMove, 590, 40, mkLButton);
    strip->MouseMove(off);
    EXPECT_EQ(Order(), (std::vector<std::uintptr_t>{1, 2, 3})) << "off the strip: back where it started";
    EXPECT_EQ(site.screenCursor, pcNoDrop);
    EXPECT_EQ(client.calls.back(), L"moved 1>0");
    TMouseData up = Mouse(wmLButtonUp, 590, 40);
    // Releasing off the strip ends the drag: the cursor and the mouse capture are given back, and
    // the order stays as restored.
    strip->MouseUp(up);
    EXPECT_EQ(site.screenCursor, pcArrow);
    EXPECT_FALSE(site.captured);
}

TEST_F(MdiStrip, ScrollButtonsAndTheirRepeat) {
    Open(12, 400);
    client.active = 1;
    strip->Refresh(false);
    ASSERT_TRUE(strip->scrollGr->Visible()) << "the tabs are wider than the strip";
    // At offset 0 there is nothing further left, so only the right button is enabled.
    EXPECT_FALSE(strip->scrollGr->btnL->Enabled());
    EXPECT_TRUE(strip->scrollGr->btnR->Enabled());
    TPNBmpNode* r = strip->scrollGr->btnR;
    TMouseData down = Mouse(wmLButtonDown, r->left + 2, r->top + 2, mkLButton);
    strip->MouseDown(down);
    // The press scrolls 50 at once and starts timer 66 as the delay before repeating. When that
    // fires, it is replaced by timer 68, which repeats every 20 ms; the two calls together add 15,
    // from 50 to 65.
    EXPECT_EQ(strip->offs.x, 50);
    EXPECT_EQ(site.timers[66], 500u);
    strip->OnTimer(66);
    // count is used to check for absence because indexing the map would itself add the timer.
    EXPECT_EQ(site.timers.count(66), 0u);
    EXPECT_EQ(site.timers[68], 20u);
    strip->OnTimer(68);
    EXPECT_EQ(strip->offs.x, 65);
    // The furthest offset: the tabs plus their 4 pixel margin, less what the strip shows. The last
    // step is shortened to land on it exactly.
    const int maxOff = strip->TabsWidth() + 4 - strip->GetVisWidth();
    // The limit of 200 rounds lets a timer that is not stopped fail the checks below instead of
    // looping forever.
    for (int i = 0; i < 200 && site.timers.count(68); ++i) strip->OnTimer(68);
    EXPECT_EQ(strip->offs.x, maxOff) << "stops at the end";
    EXPECT_EQ(site.timers.count(68), 0u);
    TMouseData up = Mouse(wmLButtonUp, r->left + 2, r->top + 2);
    strip->MouseUp(up);
    EXPECT_FALSE(strip->scrollGr->btnR->Enabled());
    EXPECT_TRUE(strip->scrollGr->btnL->Enabled());
    // Activating the first tab scrolls it back into view.
    strip->offs.x = maxOff;
    client.active = 1;
    strip->Refresh(false);
    EXPECT_EQ(strip->offs.x, 0);
}

TEST_F(MdiStrip, MenuStatesAndCommands) {
    Open(1);
    // The menu acts on nPopup, so it is set before PopupOnShow works out the items from that tab.
    strip->nPopup = strip->Tab(0);
    strip->PopupOnShow();
    TPanMenu& m = *strip->popup;
    EXPECT_TRUE(m.FindItem(1)->enabled);
    EXPECT_FALSE(m.FindItem(2)->enabled) << "one tab: nothing else to close";
    EXPECT_FALSE(m.FindItem(91)->visible) << "a new document has no folder";
    // Item 6 holds the list of documents, one entry for the only tab, and the active one is
    // checked.
    ASSERT_EQ(m.FindItem(6)->items.size(), 1u);
    EXPECT_TRUE(m.FindItem(6)->items[0]->checked);
    EXPECT_TRUE(m.FindItem(70)->checked);
    EXPECT_TRUE(m.FindItem(89)->checked);

    client.files[1] = L"C:\\sql\\Query1.sql";
    client.scrivlet = true;
    // The items are worked out when the menu shows, so the new file name and host kind take effect
    // only after this second call.
    strip->PopupOnShow();
    EXPECT_TRUE(m.FindItem(91)->visible);
    EXPECT_EQ(m.FindItem(6)->items[0]->code, 90u) << "the tabbed editor lists its tab manager first";
    strip->PopupOnClick(91);
    EXPECT_EQ(client.calls.back(), L"folder C:\\sql\\Query1.sql");
    // Command 83 aligns this tab's caption to the right and 89 takes it back to the default,
    // stored as 0.
    strip->PopupOnClick(83);
    EXPECT_EQ(strip->Tab(0)->GetCaptPos(), TMdiTabsPos::tpRight);
    strip->PopupOnClick(89);
    EXPECT_EQ(strip->Tab(0)->captPos, 0);
    strip->PopupOnClick(100);
    EXPECT_EQ(client.calls.back(), L"activate 1");

    // Bottom and back: the pictures get their first orientation again.
    TPixmap* l = GetRsrcBmp(mdiTabRsrc[mbTabsL], 0)->GetItem(0);
    // The pixel read is the one at the right end of the top row, which differs between the two
    // orientations.
    const TColor topLeft = l->Pixel(l->width - 1, 0);
    strip->PopupOnClick(71);
    EXPECT_EQ(strip->tabsPos, TMdiTabsPos::tpBottom);
    EXPECT_EQ(client.calls.back(), L"frame");
    EXPECT_NE(l->Pixel(l->width - 1, 0), topLeft);
    EXPECT_EQ(strip->Tab(0)->top, 0) << "the active tab hangs from the top";
    strip->PopupOnClick(70);
    EXPECT_EQ(l->Pixel(l->width - 1, 0), topLeft);
}

} // namespace

} // namespace qv
