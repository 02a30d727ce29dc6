#include <gtest/gtest.h>

#include "attach/KeyRules.h"
#include "attach/TargetTypes.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

std::array<int32_t, 37> Keys() {
    std::array<int32_t, 37> k{};
    k[0] = static_cast<int32_t>(HotKeyWordOf(hkCtrl, vk::Space)); // assist: Ctrl+Space
    k[3] = static_cast<int32_t>(HotKeyWordOf(hkCtrl | hkShift, 'B'));
    k[kBmAddSlot] = static_cast<int32_t>(HotKeyWordOf(hkAlt, 0));   // Alt + keypad digit
    k[kBmJumpSlot] = static_cast<int32_t>(HotKeyWordOf(hkCtrl, 0)); // Ctrl + keypad digit
    return k;
}

TEST(KeyUp, HotKeysBookmarksAndListKeysAsATable) {
    struct Case {
        const char* name;
        unsigned key, mods;
        bool listOpen;
        TKeyUpAction action;
        uint16_t command;
        unsigned param;
        bool altUsed;
    };
    const Case cases[] = {
        {"assist hot key", vk::Space, hkCtrl, false, TKeyUpAction::RunCommand, 60894, 0, false},
        {"slot 3 with two modifiers", 'B', hkCtrl | hkShift, false, TKeyUpAction::RunCommand, HotKeyCommands[3], 0,
         false},
        {"same key, other modifiers", 'B', hkCtrl, false, TKeyUpAction::None, 0, 0, false},
        {"Alt+keypad 3 adds a bookmark", vk::Numpad0 + 3, hkAlt, false, TKeyUpAction::RunCommand,
         HotKeyCommands[kBmAddSlot], vk::Numpad0 + 3, true},
        {"Ctrl+keypad 7 jumps", vk::Numpad0 + 7, hkCtrl, false, TKeyUpAction::RunCommand, HotKeyCommands[kBmJumpSlot],
         vk::Numpad0 + 7, false},
        {"keypad without modifier", vk::Numpad0 + 1, 0, false, TKeyUpAction::None, 0, 0, false},
        {"plain Enter goes to the list", vk::Return, 0, true, TKeyUpAction::ToList, 0, 0, false},
        {"plain Escape goes to the list", vk::Escape, 0, false, TKeyUpAction::ToList, 0, 0, false},
        {"F5 with the list open is no hot key", vk::F5, 0, true, TKeyUpAction::Swallow, 0, 0, false},
        {"F5 with the list closed", vk::F5, 0, false, TKeyUpAction::None, 0, 0, false},
        {"a bare modifier", vk::Shift, 0, false, TKeyUpAction::None, 0, 0, false},
        {"word 1 is never a key", 1, 0, false, TKeyUpAction::None, 0, 0, false},
        {"keys above 255", 0x1FF, 0, false, TKeyUpAction::None, 0, 0, false},
    };
    const auto keys = Keys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeyUpDecision d = DecideKeyUp(c.key, c.mods, c.listOpen, keys);
        EXPECT_EQ(d.action, c.action);
        if (c.action == TKeyUpAction::RunCommand) {
            EXPECT_EQ(d.command, c.command);
            EXPECT_EQ(d.param, c.param);
            EXPECT_EQ(d.altUsed, c.altUsed);
        }
    }
}

TEST(KeyUp, BookmarkSlotsWinOverALaterSlotWithTheSameWord) {
    auto keys = Keys();
    keys[10] = static_cast<int32_t>(HotKeyWordOf(hkAlt, vk::Numpad0 + 2));
    TKeyUpDecision d = DecideKeyUp(vk::Numpad0 + 2, hkAlt, false, keys);
    EXPECT_EQ(d.slot, kBmAddSlot);
}

TEST(KeyChar, TheAssistCharacterIsRecognisedWithItsModifiersOnly) {
    const int32_t ctrlSpace = static_cast<int32_t>(HotKeyWordOf(hkCtrl, vk::Space));
    EXPECT_TRUE(IsAssistChar(L' ', hkCtrl, ctrlSpace));
    EXPECT_FALSE(IsAssistChar(L' ', 0, ctrlSpace)); // a plain blank is typed text
    EXPECT_FALSE(IsAssistChar(L' ', hkCtrl, 0));    // no assist key configured
}

TEST(EditField, ClipboardKeysOfProductEditFields) {
    constexpr unsigned wmChar = 0x102, wmCopy = 0x301, wmPaste = 0x302, wmCut = 0x300, emSetSel = 0xB1;
    struct Case {
        const wchar_t* cls;
        unsigned key, mods;
        bool taken;
        unsigned msg;
    };
    const Case cases[] = {
        {L"Edit", 'C', hkCtrl, true, wmCopy},
        {L"TEdit", 'V', hkCtrl, true, wmPaste},
        {L"tinplaceeditlist", 'X', hkCtrl, true, wmCut},
        {L"Edit", 'A', hkCtrl, true, emSetSel},
        {L"Edit", vk::Insert, hkCtrl, true, wmCopy},
        {L"Edit", vk::Insert, hkShift, true, wmPaste},
        {L"Edit", vk::Back, 0, true, wmChar},
        {L"Edit", 'C', hkCtrl | hkShift, true, 0},
        {L"Edit", 'F', hkCtrl, false, 0},
        {L"Button", 'C', hkCtrl, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.mods);
        TEditFieldAction a = EditFieldRule(c.cls, c.key, c.mods, 0x1E0001);
        EXPECT_EQ(a.taken, c.taken);
        EXPECT_EQ(a.msg, c.msg);
    }
    TEditFieldAction sel = EditFieldRule(L"Edit", 'A', hkCtrl, 0);
    EXPECT_EQ(sel.wPar, 0u);
    EXPECT_EQ(sel.lPar, -1);
}

TEST(WebSearchKey, FallsBackToF12) {
    EXPECT_EQ(WebSearchWord(0), vk::F12);
    EXPECT_EQ(WebSearchWord(1), vk::F12);
    EXPECT_EQ(WebSearchWord(0x270), 0x270);
}

TEST(TargetKind, ByEditCodeAndHost) {
    struct Case {
        TEditCode code;
        const wchar_t* exe;
        bool api;
        TTargetType type;
    };
    const Case cases[] = {
        {ecActipro, L"ApexSQLEdit.exe", false, tmApexEdit},
        {ecActipro, L"other.exe", false, tmBase},
        {ecActipro, L"TOAD.EXE", false, tmToad},
        {ecSynMemoQV, L"Scrivlet64.exe", true, tmApiEditor},
        {ecSynMemoQV, L"Scrivlet64.exe", false, tmQVScrivlet},
        {ecSynMemoQV, L"qvExtIDE.exe", false, tmQVExtIDE},
        {ecWxStc, L"notepad++.exe", false, tmNotepadPP},
        {ecWxStc, L"devenv.exe", false, tmBase},
        {ecStandard, L"devenv.exe", false, tmVsStd},
        {ecStandard, L"uedit32.exe", false, tmUltraEdit},
        {ecWedit, L"pb105.exe", false, tmPBuilder},
        {ecWedit, L"pbx", false, tmBase},
        {ecLinear, L"sqlplusw.exe", false, tmSqlPlus},
        {ecStandard, L"qv_testhost.exe", false, tmBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " " << testing::PrintToString(std::wstring(c.exe)));
        EXPECT_EQ(TargetTypeOf(c.code, c.exe, c.api), c.type);
    }
    struct Resub {
        TTargetType code;
        int version;
        bool again;
    };
    const Resub resubs[] = {
        {tmToadOracle, 1205, true},  {tmToadOracle, 1300, true}, {tmToadOracle, 1204, false},
        {tmToadOracle, 1110, false}, {tmToadOracle, 0, false},   {tmToad, 1300, false},
    };
    for (const Resub& r : resubs) {
        SCOPED_TRACE(testing::Message() << int(r.code) << " " << r.version);
        EXPECT_EQ(HostResubclassesAfterAttach(r.code, r.version), r.again);
    }
    EXPECT_TRUE(IsKeyHookTarget(tmVsEdit, ecVsEdit));
    EXPECT_TRUE(IsKeyHookTarget(tmBase, ecWordPad));
    EXPECT_FALSE(IsKeyHookTarget(tmBase, ecStandard));
}

} // namespace

namespace {

// The key state is skipped for keys whose decision cannot depend on it: for every such key the
// decision with any modifiers equals the one without.
TEST(KeyUpModifiers, SkippingTheKeyStateNeverChangesTheDecision) {
    std::array<int32_t, 37> keys{};
    keys[0] = static_cast<int32_t>(HotKeyWordOf(hkCtrl, 0x20));
    keys[5] = static_cast<int32_t>(HotKeyWordOf(hkCtrl | hkShift, 'F'));
    keys[12] = static_cast<int32_t>(HotKeyWordOf(0, vk::F5));
    keys[20] = static_cast<int32_t>(HotKeyWordOf(hkAlt, 0));
    int skipped = 0;
    for (unsigned key = 2; key < 256; ++key) {
        if (KeyUpReadsModifiers(key, keys)) continue;
        ++skipped;
        const TKeyUpDecision plain = DecideKeyUp(key, 0, true, keys);
        for (unsigned mods = 0; mods < 8; ++mods) {
            const TKeyUpDecision d = DecideKeyUp(key, mods, true, keys);
            SCOPED_TRACE(testing::Message() << "key " << key << " mods " << mods);
            EXPECT_EQ(d.action, plain.action);
            EXPECT_EQ(d.command, plain.command);
        }
    }
    EXPECT_GT(skipped, 200) << "ordinary letters skip the key state";
    for (unsigned key : {0x20u, unsigned('F'), unsigned(vk::F5), unsigned(vk::Tab), unsigned(vk::Numpad0) + 3})
        EXPECT_TRUE(KeyUpReadsModifiers(key, keys)) << key;
}

} // namespace

} // namespace qv
