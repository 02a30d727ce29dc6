/*
 * Places windows on a fixed set of monitors and round-trips form layouts, recent lists and plain
 * values through an ini file. The placement tests are pure calls that compare rectangles. The file
 * tests each own a temporary file, change it through a TIniFile, and call UpdateFile before they
 * look at the disk, because the changes are held in memory until then. Reading back goes through a
 * second TIniFile, so that the values come from the file and not from the first object.
 */
#include "ui/FormState.h"

#include "foundation/TextCodec.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {

namespace {

// Takes a position and a size where TRect holds edges: R(1500, 300, 800, 600) is 1500, 300, 2300,
// 900.
TRect R(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

// A forms file of its own in the temporary folder, removed afterwards.
class TTempIni {
public:
    // The object's address tells apart files that exist at the same time in one process, as two do
    // in the last test. A later run may get the same address, so a leftover file is removed first.
    TTempIni() {
        path = std::filesystem::temp_directory_path() /
               ("qvforms-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".ini");
        std::filesystem::remove(path);
    }
    ~TTempIni() {
        // The overload with an error code keeps the destructor from throwing when the file cannot
        // be removed.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    std::wstring Name() const { return path.wstring(); }
    // Binary mode keeps the line ends as given. The stream is a temporary, so the bytes are
    // flushed and the file closed before Put returns.
    void Put(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    // Decodes the file as little-endian UTF-16 and starts at byte 2, behind the byte order mark.
    // It therefore suits a file that TIniFile has written, not the 8-bit text that Put leaves
    // there.
    std::wstring Read() const {
        const std::string b = ReadFileBytes(path);
        std::u16string u;
        for (std::size_t i = 2; i + 1 < b.size(); i += 2)
            u += char16_t(std::uint8_t(b[i]) | (std::uint8_t(b[i + 1]) << 8));
        return Utf16ToWide(u.data(), u.size());
    }
    std::filesystem::path path;
};

// The primary at 0,0 with a task bar at its bottom, one monitor to its left and one above it:
// the layout where forms placed from x = 0 onwards ended off-screen.
const std::vector<TMonitorArea> kMonitors = {
    {R(0, 0, 1920, 1080), R(0, 0, 1920, 1040)},
    {R(-1280, 56, 1280, 1024), R(-1280, 56, 1280, 1024)},
    {R(0, -1200, 1600, 1200), R(0, -1200, 1600, 1200)},
};

} // namespace

// A form that fits is shifted, not resized: at x = 1500 and 800 wide it would end at 2300, so it
// moves to 1920 - 800 = 1120. The bottom limit is the work area's 1040, so y = 900 becomes 1040 -
// 600 = 440. Only a form larger than the work area is shrunk to it.
TEST(FormPlacement, SavedBoundsStayOnTheirMonitor) {
    struct Case {
        TRect saved, placed;
        const char* what;
    } cases[] = {
        {R(-1000, 200, 800, 600), R(-1000, 200, 800, 600), "left of the primary"},
        {R(100, -900, 800, 600), R(100, -900, 800, 600), "above the primary"},
        {R(-1300, 40, 800, 600), R(-1280, 56, 800, 600), "overhanging the left monitor"},
        {R(1500, 300, 800, 600), R(1120, 300, 800, 600), "right edge beyond the desktop"},
        {R(300, 900, 800, 600), R(300, 440, 800, 600), "into the task bar"},
        {R(100, 100, 9000, 3000), R(0, 0, 1920, 1040), "wider and higher than the desktop"},
        {R(5000, 5000, 400, 300), R(1520, 740, 400, 300), "on a monitor since removed"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceSavedBounds(kMonitors, c.saved), c.placed) << c.what;
    // Without any monitor there is nothing to fit to, and the bounds come back unchanged.
    EXPECT_EQ(PlaceSavedBounds({}, R(-5, -5, 10, 10)), R(-5, -5, 10, 10));
}

TEST(FormPlacement, CentreAndMoveFollowTheMonitorUnderTheMouse) {
    // On the left monitor x is -1280 + (1280 - 400) / 2 = -840 and y is 56 + (1024 - 300) / 2 =
    // 418. On the primary the height used is the work area's 1040, which gives y = 370.
    EXPECT_EQ(CenterOnMonitorAt(kMonitors, {-10, 500}, 400, 300), R(-840, 418, 400, 300));
    EXPECT_EQ(CenterOnMonitorAt(kMonitors, {800, -5}, 400, 300), R(600, -750, 400, 300));
    EXPECT_EQ(CenterOnMonitorAt(kMonitors, {100, 100}, 400, 300), R(760, 370, 400, 300));
    // Between monitors (the gap left of the upper one): the nearest takes it.
    EXPECT_EQ(CenterOnMonitorAt(kMonitors, {1700, -100}, 400, 300), R(760, 370, 400, 300));
    // The point lies 5 right of and 4 below the monitor's corner, yet the window lands on the
    // corner itself: its top left is not simply put on the point. At the other end the window is
    // pushed back to 1920 - 400 and 1040 - 300.
    EXPECT_EQ(MoveToPoint(kMonitors, {-1275, 60}, 400, 300), R(-1280, 56, 400, 300));
    EXPECT_EQ(MoveToPoint(kMonitors, {1910, 1075}, 400, 300), R(1520, 740, 400, 300));
}

TEST(FormState, RoundTripKeepsOtherSectionsAndNoPasswords) {
    TTempIni file;
    file.Put("[CodeRepo]\r\nLastCheck=45000\r\n; kept\r\n");
    TFormState s;
    s.windowState = 0;
    s.bounds = R(-900, 120, 640, 480);
    s.trees = {{L"tvObjects", {120, 80, 200}, 2, 1}};
    s.lists = {{L"lvFiles", -3, {50, 60}}};
    std::vector<std::wstring> conns, recent;
    {
        // The block ends this object's life before the file is read again.
        TIniFile ini(file.Name());
        SaveFormState(ini, L"TfmExplorer", s);
        EXPECT_TRUE(SaveMRUList(ini, L"Server=db1;UID=ann;PWD=s3cret", conns, L"MRU.Conn"));
        EXPECT_TRUE(SaveMRUList(ini, L"C:\\Temp\\été.sql", recent, L"MRU.Files"));
        ini.UpdateFile();
    }
    // The file began as 8-bit text; that these searches succeed on decoded UTF-16 shows that
    // saving rewrote all of it, the foreign section and its comment included.
    const std::wstring text = file.Read();
    EXPECT_EQ(text.find(L"s3cret"), std::wstring::npos);
    EXPECT_NE(text.find(L"LastCheck=45000"), std::wstring::npos);
    EXPECT_NE(text.find(L"; kept"), std::wstring::npos);

    TIniFile ini(file.Name());
    TFormState back;
    // The starting values differ from the saved ones, so a field that loading skips shows up in
    // the comparisons.
    back.bounds = R(0, 0, 10, 10);
    back.trees = {{L"tvObjects", {1, 1, 1, 1}, -1, 0}}; // one column more than was saved
    back.lists = {{L"lvFiles", 0, {1, 1}}, {L"lvOther", 7, {33}}};
    ASSERT_TRUE(LoadFormState(ini, L"tfmexplorer", back)); // names ignore case
    EXPECT_EQ(back.bounds, s.bounds);
    // Three widths were saved for four columns: the first three are replaced and the fourth keeps
    // its 1.
    EXPECT_EQ(back.trees[0].widths, (std::vector<int>{120, 80, 200, 1}));
    EXPECT_EQ(back.trees[0].sortColumn, 2);
    EXPECT_EQ(back.trees[0].sortDirection, 1);
    EXPECT_EQ(back.lists[0].tag, -3);
    EXPECT_EQ(back.lists[0].widths, (std::vector<int>{50, 60}));
    EXPECT_EQ(back.lists[1].tag, 7); // not saved: keeps its own
    std::vector<std::wstring> files;
    LoadMRUList(ini, files, L"MRU.Files");
    EXPECT_EQ(files, (std::vector<std::wstring>{L"C:\\Temp\\été.sql"}));
    EXPECT_EQ(ini.ReadInteger(L"CodeRepo", L"LastCheck", 0), 45000);

    // A form with no saved state is reported by the result, so the caller can tell it from one
    // that was loaded.
    TFormState none;
    EXPECT_FALSE(LoadFormState(ini, L"TfmNeverSaved", none));
}

TEST(FormState, LoadedPlacement) {
    const TRect current = R(50, 60, 300, 200);
    TFormState maximized;
    maximized.windowState = 2;
    maximized.bounds = R(-100, -100, 5000, 5000);
    // With window state 2 the saved bounds are not used at all, and the current ones are returned
    // as they are.
    EXPECT_EQ(PlaceLoadedForm(kMonitors, maximized, current, false), current);
    TFormState saved;
    saved.bounds = R(1800, 100, 900, 700);
    // The saved size is kept and the right edge pulled in: 1920 - 900 = 1020. With the last
    // argument true, only the saved position counts and the current size stays, so x becomes 1920
    // - 300 = 1620.
    EXPECT_EQ(PlaceLoadedForm(kMonitors, saved, current, false), R(1020, 100, 900, 700));
    EXPECT_EQ(PlaceLoadedForm(kMonitors, saved, current, true), R(1620, 100, 300, 200));
}

TEST(MRUList, OrderCutAndUnchangedFile) {
    TTempIni file;
    TIniFile ini(file.Name());
    std::vector<std::wstring> list;
    // The list holds 10 entries with the newest first, so the eleventh save pushes out q1.
    for (int i = 1; i <= 11; ++i) EXPECT_TRUE(SaveMRUList(ini, L"q" + std::to_wstring(i), list, L"MRU"));
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), L"q11");
    EXPECT_EQ(list.back(), L"q2"); // the oldest went
    // An entry already in the list moves to the front instead of being added twice, so the size
    // stays 10.
    EXPECT_TRUE(SaveMRUList(ini, L"q5", list, L"MRU"));
    EXPECT_EQ(list[0], L"q5");
    EXPECT_EQ(list[1], L"q11");
    EXPECT_EQ(list.size(), 10u);
    // Pending changes are written before the file is deleted. Otherwise the later UpdateFile would
    // recreate it for their sake and hide what is tested: that saving the front entry again, or an
    // empty text, changes nothing.
    ini.UpdateFile();
    std::filesystem::remove(file.path);
    EXPECT_FALSE(SaveMRUList(ini, L"q5", list, L"MRU"));
    EXPECT_FALSE(SaveMRUList(ini, L"", list, L"MRU"));
    ini.UpdateFile(); // nothing changed: nothing written
    EXPECT_FALSE(std::filesystem::exists(file.path));

    // Blanks around a value are dropped but those inside the quotes are kept, so Item2 loads as b
    // with a blank on each side. Loading appends to what the list already holds.
    file.Put("[MRU]\r\nItem1=a\r\nItem2=  \" b \"  \r\nItem3=\r\nItem4=d\r\n");
    TIniFile read(file.Name());
    std::vector<std::wstring> got = {L"kept"};
    LoadMRUList(read, got, L"mru");
    EXPECT_EQ(got, (std::vector<std::wstring>{L"kept", L"a", L" b "})); // stops at the empty one
}

TEST(IniFile, ValuesAndErrors) {
    TTempIni file;
    file.Put("\xEF\xBB\xBF[F]\r\nnum=12x\r\nbig=99999999999\r\nneg= -7 \r\non=1\r\n[F]\r\n");
    TIniFile ini(file.Name());
    // A number with trailing characters and one too large for 32 bits both give the default, not a
    // partial or wrapped value. Blanks around -7 do no harm.
    EXPECT_EQ(ini.ReadInteger(L"F", L"num", 3), 3);
    EXPECT_EQ(ini.ReadInteger(L"F", L"big", 3), 3);
    EXPECT_EQ(ini.ReadInteger(L"f", L"NEG", 3), -7);
    EXPECT_TRUE(ini.ReadBool(L"F", L"on", false));
    // Each of these would read back as something else: a line break ends the value early, an
    // equals sign ends the key, and a bracket ends the section name. They are refused when
    // written, not at UpdateFile.
    EXPECT_THROW(ini.WriteString(L"F", L"x", L"two\r\nlines"), EIniFile);
    EXPECT_THROW(ini.WriteString(L"F", L"a=b", L"v"), EIniFile);
    EXPECT_THROW(ini.WriteString(L"A]B", L"k", L"v"), EIniFile);
    ini.WriteString(L"F", L"pad", L"  two blanks ");
    ini.UpdateFile();
    EXPECT_EQ(TIniFile(file.Name()).ReadString(L"F", L"pad", L""), L"  two blanks ");

    // A folder where the file should be: writing fails with a clear error and leaves no
    // temporary file behind.
    TTempIni dir;
    std::filesystem::create_directory(dir.path);
    // The object is made while nothing exists at its path, and the folder appears there
    // afterwards, so that it is the writing in UpdateFile that fails and not the opening.
    TIniFile blocked(dir.path.wstring() + L"/sub");
    std::filesystem::create_directory(dir.path / "sub");
    blocked.WriteInteger(L"S", L"k", 1);
    EXPECT_THROW(blocked.UpdateFile(), EIniFile);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "sub.tmp"));
    // The folder still contains sub, and the destructor's plain remove deletes only an empty
    // folder.
    std::filesystem::remove_all(dir.path);
}

} // namespace qv
