// The value prompt under Wine, driven by keys from a timer inside its modal loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "foundation/SysSeams.h"
#include "ui/win/PromptDlg.h"

namespace qv {

namespace {

std::function<void(TfmPromptDlg*)> gStep;
int gSteps = 0;
ULONGLONG gStart = 0;

void CALLBACK PromptTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmPromptDlg* f = OpenPromptDialog();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gStep) return;
    // A step that never closes the prompt fails the test instead of hanging the run.
    if (::GetTickCount64() - gStart > 30000) {
        ADD_FAILURE() << "the prompt was still open after 30 s";
        gStep = nullptr;
        ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
        return;
    }
    ++gSteps;
    auto step = gStep;
    step(f);
}

struct TDriver {
    UINT_PTR timer;
    explicit TDriver(std::function<void(TfmPromptDlg*)> step) {
        gStep = std::move(step);
        gSteps = 0;
        gStart = ::GetTickCount64();
        timer = ::SetTimer(nullptr, 0, 40, PromptTick);
    }
    ~TDriver() {
        ::KillTimer(nullptr, timer);
        gStep = nullptr;
    }
};

void PostKey(HWND wnd, WORD vk) {
    ::PostMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::PostMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
}

struct TBoxes {
    static inline std::vector<std::wstring> texts;
    decltype(TSysSeams::msgBox) old;
    TBoxes() : old(SysSeams().msgBox) {
        texts.clear();
        SysSeams().msgBox = [](const std::wstring& t, const std::wstring&, unsigned) {
            texts.push_back(t);
            return 1;
        };
    }
    ~TBoxes() { SysSeams().msgBox = old; }
};

TEST(PromptValue, EditModeCaptionAndCancel) {
    std::wstring value = L"unchanged";
    std::wstring caption;
    {
        TDriver d([&](TfmPromptDlg* f) {
            caption = f->Caption();
            EXPECT_TRUE(f->Edit->Visible());
            EXPECT_EQ(f->Edit->GetText(), L"def");
            ::SendMessageW(f->Edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"typed"));
            PostKey(f->Edit->Handle(), VK_RETURN);
            gStep = nullptr;
        });
        EXPECT_TRUE(PromptValue(value, L"Name of the snippet:", L"", L"def", nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(caption, L"Input");
    EXPECT_EQ(value, L"typed");
    {
        TDriver d([&](TfmPromptDlg* f) {
            PostKey(f->Edit->Handle(), VK_ESCAPE);
            gStep = nullptr;
        });
        EXPECT_FALSE(PromptValue(value, nullptr, L"Rename", nullptr, nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(value, L"typed");
}

TEST(PromptValue, ListShowsNamesAndReturnsValues) {
    std::wstring value;
    int selected = -1;
    {
        TDriver d([&](TfmPromptDlg* f) {
            EXPECT_FALSE(f->Edit->Visible());
            selected = f->ComboBox->ItemIndex();
            EXPECT_EQ(f->ComboBox->GetText(), L"Beta");
            PostKey(f->ComboBox->Handle(), VK_RETURN);
            gStep = nullptr;
        });
        EXPECT_TRUE(PromptValue(value, L"Pick", L"Choose", L"1", L"a;b;c", L"Alpha;Beta;Gamma", nullptr));
    }
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(value, L"b");
    // A default beyond the items selects nothing: OK gives false.
    {
        TDriver d([&](TfmPromptDlg* f) {
            EXPECT_EQ(f->ComboBox->ItemIndex(), -1);
            PostKey(f->ComboBox->Handle(), VK_RETURN);
            gStep = nullptr;
        });
        value = L"keep";
        EXPECT_FALSE(PromptValue(value, nullptr, nullptr, L"5", L"a;b", nullptr, nullptr));
    }
    EXPECT_EQ(value, L"keep");
}

TEST(PromptValue, ValidationRefusalKeepsTheDialogOpen) {
    TBoxes boxes;
    std::wstring value;
    int tries = 0;
    {
        TDriver d([&](TfmPromptDlg* f) {
            ++tries;
            ::SendMessageW(f->Edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tries == 1 ? L"bad" : L"good"));
            PostKey(f->Edit->Handle(), VK_RETURN);
            if (tries == 2) gStep = nullptr;
        });
        EXPECT_TRUE(PromptValue(value, L"Value:", nullptr, nullptr, nullptr, nullptr, [](const std::wstring& t) {
            if (t == L"bad") throw std::runtime_error("The value is not allowed.");
        }));
    }
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(value, L"good");
    ASSERT_EQ(TBoxes::texts.size(), 1u);
    EXPECT_EQ(TBoxes::texts[0], L"The value is not allowed.");
}

TEST(PromptValue, WrappedPromptMakesTheFormTaller) {
    std::wstring value;
    int height = 0, editTop = 0, labelWidth = 0;
    TDriver d([&](TfmPromptDlg* f) {
        height = f->ClientHeight();
        labelWidth = f->LabelText->Width();
        editTop = f->Edit->Top();
        PostKey(f->Edit->Handle(), VK_ESCAPE);
        gStep = nullptr;
    });
    PromptValue(value,
                L"A long prompt that cannot stand on one line of the dialog, so the label wraps it onto a second and "
                L"maybe a third line, and the boxes below move down by as much.",
                nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(labelWidth, 400); // wrapped at the dialog's width, not at a word's
    EXPECT_GT(height, 105);
    EXPECT_LT(height, 105 + 4 * 14);
    EXPECT_EQ(editTop - 32, height - 105);
}

} // namespace

} // namespace qv
