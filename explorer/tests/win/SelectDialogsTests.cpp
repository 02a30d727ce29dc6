// The column, object and schema pickers under Wine over the PostgreSQL test server, driven by
// keys and clicks from a timer inside their modal loops.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "db/tests/DbTestEnv.h"
#include "explorer/win/SelectDialogs.h"
#include "assist/cache/tests/FactoryManager.h"

namespace qv {

namespace {

// A timer procedure gets no user data, so the driver's state sits in globals and one TDriver at a
// time can be in use.
std::function<TCustomForm*()> gFind;
std::function<void(TCustomForm*)> gStep;
int gSteps = 0;
ULONGLONG gStart = 0;

// Runs on the test's own thread, when the modal loop of the dialog dispatches the timer message.
// Ticks before the form is visible are not counted, so a step sees gSteps equal to 1 on the first
// tick that finds the dialog showing.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    TCustomForm* f = gFind ? gFind() : nullptr;
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gStep) return;
    // A step that never closes its dialog fails the test instead of hanging the run.
    if (::GetTickCount64() - gStart > 30000) {
        ADD_FAILURE() << "the dialog was still open after 30 s";
        // Dropping the step first makes later ticks return early, so the failure is reported once
        // while the posted close is handled.
        gStep = nullptr;
        ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
        return;
    }
    ++gSteps;
    // A step may set gStep to null while it runs, which would destroy the function being executed.
    // The local copy keeps it and its captures alive until the call returns.
    auto step = gStep;
    step(f);
}

// Runs step on every tick while the form that find gives shows.
struct TDriver {
    UINT_PTR timer;
    TDriver(std::function<TCustomForm*()> find, std::function<void(TCustomForm*)> step) {
        gFind = std::move(find);
        gStep = std::move(step);
        gSteps = 0;
        gStart = ::GetTickCount64();
        // Without a window, SetTimer ignores the id passed in and returns a new one, which the
        // destructor needs to stop the timer. The callback comes only through a message loop, here
        // the one inside the dialog under test.
        timer = ::SetTimer(nullptr, 0, 60, Tick);
    }
    ~TDriver() {
        ::KillTimer(nullptr, timer);
        gStep = nullptr;
        gFind = nullptr;
    }
};

// The messages are posted, not sent, so the dialog's own loop handles the key after the step has
// returned. Bits 30 and 31 in the key-up value mark a key that was down and is now released.
void PostKey(HWND wnd, WORD vk) {
    ::PostMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::PostMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
}

TCustomForm* SelObjs() { return OpenSelectObjectsDialog(); }
TCustomForm* SelColPar() { return OpenSelColParDialog(); }

class Pickers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_));
        TAssistManager setup(&pref_);
        setup.queryList = &view_;
        ASSERT_TRUE(Connected(setup, PgConnInfo()));
        // The drops come first so that schemas left by an earlier run do not make the creates
        // fail. The order matters further down too, because the view selects from the emp table.
        for (const wchar_t* s : {L"DROP SCHEMA IF EXISTS q7d_main CASCADE", L"DROP SCHEMA IF EXISTS q7d_other CASCADE",
                                 L"CREATE SCHEMA q7d_main", L"CREATE SCHEMA q7d_other",
                                 L"CREATE TABLE q7d_main.emp (id int, name varchar(30), salary numeric(10,2))",
                                 L"CREATE VIEW q7d_main.v_staff AS SELECT id FROM q7d_main.emp",
                                 L"CREATE FUNCTION q7d_main.f(a int, b text) RETURNS text LANGUAGE sql AS 'select b'",
                                 L"CREATE TABLE q7d_other.dept (id int)"})
            ASSERT_TRUE(setup.dbm->ExecNonQuery(s)) << EncodeUtf8(setup.dbm->lastError);
    }
    void SetUp() override {
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        am->cache->Clear(true);
    }
    // The request down to an object of the test schema.
    TAssistData ObjectData(const std::wstring& name, TObjType t) {
        // The tests read the found object at pobj[3] and the chosen column or parameter at
        // pobj[4], which the dialogs under test fill in.
        TAssistData ad;
        EXPECT_TRUE(am->InitAssistData(ad));
        EXPECT_TRUE(am->FindObject(name, ad, ObjBit(t), 2)) << EncodeUtf8(name);
        EXPECT_NE(ad.pobj[3], nullptr);
        return ad;
    }
    static std::vector<std::wstring> Names(TqvDbTreeView* tree, PVirtualNode parent) {
        std::vector<std::wstring> out;
        TVirtualTree& m = tree->Model();
        for (unsigned i = 0; i < m.ChildCount(parent); ++i) out.push_back(m.GetText(m.Child(parent, i)));
        return out;
    }
    // Gives null when no top-level node has that name. Passing null on to Names would list the top
    // level itself, since null stands for the root there.
    static PVirtualNode Top(TqvDbTreeView* tree, const std::wstring& name) {
        TVirtualTree& m = tree->Model();
        for (unsigned i = 0; i < m.ChildCount(nullptr); ++i)
            if (m.GetText(m.Child(nullptr, i)) == name) return m.Child(nullptr, i);
        return nullptr;
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    // The managers are given the addresses of pref_ and view_, so both are static and outlive the
    // manager that SetUp makes for each test.
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
};

} // namespace

TEST_F(Pickers, ColumnChooserEnablesOkWithARowAndStoresTheChoice) {
    TAssistData ad = ObjectData(L"q7d_main.emp", otTable);
    std::wstring caption;
    int rows = 0;
    bool okAtStart = true, okWithRow = false;
    {
        // The work is split over two ticks: the first selects a row, and the second reads the
        // button after the dialog has had time to react to the selection.
        TDriver d(SelColPar, [&](TCustomForm* f) {
            auto* s = static_cast<TfmSelColPar*>(f);
            if (gSteps == 1) {
                caption = s->Caption();
                rows = s->LV->ItemCount();
                okAtStart = s->btnOk->Enabled();
                // Rows count from 0, so 2 is the third column of emp, salary, which is the name
                // expected in pobj[4] below.
                s->LV->SetItemIndex(2);
            } else if (gSteps == 2) {
                okWithRow = s->btnOk->Enabled();
                PostKey(s->LV->Handle(), VK_RETURN);
            }
        });
        ASSERT_TRUE(SelectColumnOrParam(am.get(), ad));
    }
    EXPECT_EQ(caption, L"Select Column");
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okWithRow);
    ASSERT_NE(ad.pobj[4], nullptr);
    EXPECT_EQ(ad.pobj[4]->name(), L"salary");
    EXPECT_EQ(OpenSelColParDialog(), nullptr); // freed afterwards
}

TEST_F(Pickers, ParameterChooserLeavesOutTheReturnValueAndEscapeCancels) {
    TAssistData ad = ObjectData(L"q7d_main.f", otFunc);
    std::wstring caption, first;
    int rows = 0;
    {
        // This step has no gSteps check, so it may run again before the posted Escape is handled.
        // It reads and sets the same things each time, so a repeat changes nothing.
        TDriver d(SelColPar, [&](TCustomForm* f) {
            auto* s = static_cast<TfmSelColPar*>(f);
            caption = s->Caption();
            rows = s->LV->ItemCount();
            first = rows ? s->LV->Items(0)->Caption : L"";
            s->LV->SetItemIndex(0);
            PostKey(s->LV->Handle(), VK_ESCAPE);
        });
        EXPECT_FALSE(SelectColumnOrParam(am.get(), ad));
    }
    EXPECT_EQ(caption, L"Select Parameter");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(first, L"a");
    EXPECT_EQ(ad.pobj[4], nullptr);
    // Nothing named: no dialog at all.
    TAssistData none;
    ASSERT_TRUE(am->InitAssistData(none));
    int shown = 0;
    // If a dialog did appear, this step would cancel it, so the test would fail on the count and
    // not wait for the time limit.
    TDriver d(SelColPar, [&](TCustomForm* f) {
        ++shown;
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(SelectColumnOrParam(am.get(), none));
    EXPECT_EQ(shown, 0);
}

TEST_F(Pickers, ObjectPickerSelectsTheInitialObjectAndIsOpenOnlyOnce) {
    // Starts with a text that is not empty, so the later check for an empty result also proves
    // that the nested call returned.
    std::wstring second = L"not called";
    bool okEnabled = false;
    std::vector<std::wstring> tablesOnly, all;
    {
        TDriver d(SelObjs, [&](TCustomForm* f) {
            auto* s = static_cast<TfmSelectObjects*>(f);
            // The posted Return closes the dialog only after this step is done, and a further tick
            // may come before that. The check keeps the kinds from being switched again.
            if (gSteps != 1) return;
            EXPECT_EQ(s->Caption(), L"Select Objects");
            okEnabled = s->btnOk->Enabled();
            // A second picker while this one is open gives nothing at once.
            second = SelectDbObject(am.get(), kDbTreeObjectKinds, L"");
            // "Tables Only" switches the kinds both ways.
            TqvDbTreeView* tree = s->fmSelObjs->tree;
            s->chbTablesOnly->SetChecked(true);
            s->chbTablesOnly->OnClick(s->chbTablesOnly);
            // Read in the same step, straight after the handler, so the tree must already show the
            // new kinds when OnClick returns.
            tablesOnly = Names(tree, Top(tree, L"q7d_main"));
            s->chbTablesOnly->SetChecked(false);
            s->chbTablesOnly->OnClick(s->chbTablesOnly);
            all = Names(tree, Top(tree, L"q7d_main"));
            tree->SelectObjects(L"q7d_main.v_staff", false);
            PostKey(tree->Handle(), VK_RETURN);
        });
        // The pattern matches emp, the one name in q7d_main that starts with e, so OK is enabled
        // at once. The step then moves the selection to v_staff, and that is the name returned.
        EXPECT_EQ(SelectDbObject(am.get(), kDbTreeObjectKinds, L"q7d_main.e*"), L"q7d_main.v_staff");
    }
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(second, L"");
    EXPECT_EQ(tablesOnly, std::vector<std::wstring>{L"emp"});
    EXPECT_EQ(all, (std::vector<std::wstring>{L"emp", L"f", L"v_staff"}));
    EXPECT_EQ(OpenSelectObjectsDialog(), nullptr);
}

TEST_F(Pickers, DoubleClickOnAnObjectPressesOkAndNoSelectionKeepsOkDisabled) {
    bool okAtStart = true;
    {
        TDriver d(SelObjs, [&](TCustomForm* f) {
            auto* s = static_cast<TfmSelectObjects*>(f);
            TqvDbTreeView* tree = s->fmSelObjs->tree;
            if (gSteps == 1) {
                okAtStart = s->btnOk->Enabled();
                // The schema is opened one tick before the click, so that dept has a display row
                // when its position is worked out.
                tree->Model().Expand(Top(tree, L"q7d_other"));
                return;
            }
            if (gSteps != 2) return;
            // The row of q7d_other.dept, in the middle of its label.
            PVirtualNode dept = tree->Model().Child(Top(tree, L"q7d_other"), 0);
            // RowOf counts from the start of the whole tree, while mouse positions count from the
            // visible top, so the scrolled-off rows are subtracted.
            const int row = static_cast<int>(tree->Model().RowOf(dept) - tree->Model().TopRow());
            // The x passes two levels of indent and 12 pixels more to land on the label. The y is
            // the middle of the row: with a node height of 18, row 3 gives 54 + 9 = 63.
            POINT cl{tree->FIndent * 2 + 12, row * tree->FDefaultNodeHeight + tree->FDefaultNodeHeight / 2};
            ::SendMessageW(tree->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(cl.x, cl.y));
        });
        EXPECT_EQ(SelectDbObject(am.get(), ObjBit(otTable), L"nothing"), L"q7d_other.dept");
    }
    EXPECT_FALSE(okAtStart);
}

TEST_F(Pickers, ATreeFilledWhileTheWorkerHoldsTheConnectionFillsOnItsRetryTimer) {
    bool busy = false, emptyWhileBusy = false, filled = false;
    am->isBgExecuting = [&busy] { return busy; };
    {
        TDriver d(SelObjs, [&](TCustomForm* f) {
            TqvDbTreeView* tree = static_cast<TfmSelectObjects*>(f)->fmSelObjs->tree;
            if (gSteps == 1) {
                // The flag is raised only around Init, so the first fill finds the connection
                // taken. Once it is lowered, nothing here fills the tree again, and nodes seen on
                // a later tick must come from the tree's own retry.
                busy = true;
                tree->Init(nullptr, am.get(), dtkDBObjects);
                emptyWhileBusy = tree->Model().ChildCount(nullptr) == 0 && tree->DbModel().Busy();
                busy = false;
            } else if (tree->Model().ChildCount(nullptr) > 0) {
                filled = Top(tree, L"q7d_main") != nullptr;
                PostKey(tree->Handle(), VK_ESCAPE);
                // Tick returns early from now on, so Escape is posted once.
                gStep = nullptr;
            }
        });
        SelectDbObject(am.get(), kDbTreeObjectKinds, L"");
    }
    EXPECT_TRUE(emptyWhileBusy);
    EXPECT_TRUE(filled);
}

TEST_F(Pickers, SchemaPickerHidesTheTopPanelAndGivesTheSchema) {
    bool topVisible = true, checkVisible = true;
    // The placeholder entry makes the final check for an empty list fail if the step never ran.
    std::vector<std::wstring> underSchema = {L"x"};
    {
        TDriver d(SelObjs, [&](TCustomForm* f) {
            auto* s = static_cast<TfmSelectObjects*>(f);
            topVisible = s->fmSelObjs->pnlTop->Visible();
            checkVisible = s->chbTablesOnly->Visible();
            TqvDbTreeView* tree = s->fmSelObjs->tree;
            underSchema = Names(tree, Top(tree, L"q7d_other"));
            PostKey(tree->Handle(), VK_RETURN);
        });
        EXPECT_EQ(SelectDbSchema(am.get(), L"q7d_other"), L"q7d_other");
    }
    EXPECT_FALSE(topVisible);
    EXPECT_FALSE(checkVisible);
    EXPECT_TRUE(underSchema.empty());
    // The first driver went out of scope above, so its destructor cannot clear the globals this
    // one sets. Escape goes to the form itself here, not to the tree, and must give an empty name
    // even though q7d_main was selected at the start.
    TDriver d(SelObjs, [&](TCustomForm* f) { PostKey(f->Handle(), VK_ESCAPE); });
    EXPECT_EQ(SelectDbSchema(am.get(), L"q7d_main"), L"");
}

} // namespace qv
