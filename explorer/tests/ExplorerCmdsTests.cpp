// The explorer's object commands without a server: where a drop into the editor puts its text,
// and the popup menu's sections, ids, shortcuts and Hide/Show entries by selection.
#include "explorer/ExplorerCmds.h"

#include "edit/MemEditCtrl.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "ui/MenuIcons.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {

TEST(ExplorerDrop, TheTextReplacesTheWordOrNamePartOrFitsTheList) {
    struct Case {
        const wchar_t* text; // "|" marks the caret
        const wchar_t* after;
        bool qualified; // the text was asked for with its qualification
    } cases[] = {
        // Inside a word: the whole qualified word goes, dots included.
        {L"SELECT * FROM sales.ord|ers WHERE", L"SELECT * FROM s.T WHERE", true},
        // Right after a dot that follows a name: only the name part after it, no prefix.
        {L"SELECT * FROM sales.|", L"SELECT * FROM sales.T", false},
        {L"SELECT * FROM sales.|old x", L"SELECT * FROM sales.T x", false},
        // Before a dot: the name part before it.
        {L"SELECT x|.id FROM t", L"SELECT T.id FROM t", false},
        // After a comma that ends a list item: blank, name, comma.
        {L"SELECT a,| b", L"SELECT a, s.T, b", true},
        // Before a comma: ", " first.
        {L"SELECT a |, b", L"SELECT a , s.T, b", true},
        // After a word: a blank first; before one: a blank after.
        {L"SELECT * FROM| ", L"SELECT * FROM s.T ", true},
        {L"SELECT |x", L"SELECT s.T x", true},
        // Between blanks: as it is.
        {L"SELECT * FROM | ", L"SELECT * FROM s.T ", true},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        const int caret = int(text.find(L'|'));
        text.erase(size_t(caret), 1);
        TMemEditCtrl ec(text, caret);
        bool asked = false, qualify = false;
        ASSERT_TRUE(DropAtCaret(ec, [&](bool q) {
            asked = true;
            qualify = q;
            return std::wstring(q ? L"s.T" : L"T");
        })) << c.text;
        EXPECT_TRUE(asked);
        EXPECT_EQ(qualify, c.qualified) << c.text;
        EXPECT_EQ(ec.GetText(), c.after) << c.text;
    }
    // Nothing to insert changes nothing.
    TMemEditCtrl ec(L"SELECT ab", 8);
    EXPECT_FALSE(DropAtCaret(ec, [](bool) { return std::wstring(); }));
    EXPECT_EQ(ec.GetText(), L"SELECT ab");
}

namespace {

TOESelection Sel(TdbeNodeType kind, TObjType type, uint32_t folder = kNoFolder, bool synonym = false) {
    TOESelection s;
    s.any = true;
    s.nodeKind = kind;
    s.type = type;
    s.folder = folder;
    s.synonym = synonym;
    s.typeWord = OETypeWord(type, synonym);
    return s;
}

std::vector<std::wstring> TopCaptions(const std::vector<TOEMenuItem>& m) {
    std::vector<std::wstring> out;
    for (const auto& it : m) out.push_back(it.caption);
    return out;
}

const TOEMenuItem* Child(const TOEMenuItem* parent, const std::wstring& caption) {
    if (!parent) return nullptr;
    for (const auto& it : parent->sub)
        if (it.caption == caption) return &it;
    return nullptr;
}

const TOEMenuItem* Top(const std::vector<TOEMenuItem>& m, const std::wstring& caption) {
    for (const auto& it : m)
        if (it.caption == caption) return &it;
    return nullptr;
}

} // namespace

TEST(ExplorerMenu, ATableOffersItsSectionWithTheProductIdsAndShortcuts) {
    TOEMenuInput in;
    in.sel = Sel(dbeObject, otTable);
    in.copySqlStyles = {L"C#", L"Java"};
    const auto m = BuildOEMenu(in);
    const auto caps = TopCaptions(m);
    ASSERT_GE(caps.size(), 5u);
    const std::vector<std::wstring> head(caps.begin(), caps.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::wstring>{L"Quick Data Preview", L"Script Data...", L"Show DDL", L"Show Info",
                                               L"Copy SQL Code as"}));
    EXPECT_EQ(Top(m, L"Quick Data Preview")->id, cmdShowData);
    EXPECT_EQ(Top(m, L"Show Info")->image, 44);
    EXPECT_EQ(Top(m, L"Export to...")->id, cmdExportTo);
    const TOEMenuItem* copy = Top(m, L"Copy SQL Code as");
    ASSERT_EQ(copy->sub.size(), 4u);
    const TOEMenuItem* upd = Child(copy, L"UPDATE Statement");
    ASSERT_NE(upd, nullptr);
    EXPECT_EQ(Child(upd, L"SQL")->id, kCopySqlBit + cskUpdate);
    EXPECT_TRUE(Child(upd, L"SQL")->isDefault);
    EXPECT_EQ(Child(upd, L"Java")->id, kCopySqlBit + cskUpdate + (2 << 16));
    EXPECT_EQ(Child(upd, L"Modify Language Formats...")->id, cmdLanguageFormats);
    const TOEMenuItem* sr = Top(m, L"Safe Refactoring");
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(Child(sr, L"Rename Table...")->shortcut, L"F2");
    EXPECT_EQ(Child(sr, L"Rename Table...")->image, 67);
    EXPECT_EQ(Child(sr, L"Drop Table...")->id, cmdDropObject);
    EXPECT_EQ(Child(sr, L"Drop Table...")->shortcut, L"Del");
    EXPECT_EQ(Child(sr, L"Add Column...")->shortcut, L"Ins");
    EXPECT_EQ(Child(sr, L"Add Column...")->image, 62);
    // Statistics need the dialog's kind; without it the entry is there but disabled.
    EXPECT_FALSE(Top(m, L"Update Statistics...")->enabled);
    // The source-control submenu has the object entries for a table.
    EXPECT_NE(Child(Top(m, L"Source Control"), L"3-way Merge..."), nullptr);
    EXPECT_EQ(m.back().caption, L"Hide/Show");
    // Pictures: a command's is its icon kind in the command pictures (not its row of the
    // menu table); the source-control entries index the source-control pictures.
    EXPECT_EQ(Top(m, L"Script Data...")->image, MenuIconKindOf(L"bmpMenuExport"));
    EXPECT_GE(Top(m, L"Script Data...")->image, 0);
    EXPECT_TRUE(Top(m, L"Source Control")->scsImages);
    EXPECT_FALSE(Top(m, L"Safe Refactoring")->scsImages);
    EXPECT_EQ(Child(Top(m, L"Source Control"), L"Repository Browser...")->image, 12);
}

// "Generate SQL Code" lists the templates for the selection's kind, each id carrying the
// template's place in the options' list; a kind no template is for has no submenu; the extended
// set of objects is offered only where the connection can list them.
TEST(ExplorerMenu, TheCodeTemplatesOfTheSelectionsKindFormGenerateSqlCode) {
    TOEMenuInput in;
    in.bulks = {{L"Table CRUD", 0, ObjBit(otTable)}, {L"Everything", 2, ObjBit(otTable) | ObjBit(otView)}};
    in.sel = Sel(dbeObject, otTable);
    auto m = BuildOEMenu(in);
    const TOEMenuItem* gen = Top(m, L"Generate SQL Code");
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(TopCaptions(gen->sub), (std::vector<std::wstring>{L"Table CRUD...", L"Everything..."}));
    EXPECT_EQ(Child(gen, L"Everything...")->id, cmdCodeGenerator + (2 << 16));
    const auto caps = TopCaptions(m);
    const auto at = std::find(caps.begin(), caps.end(), L"Generate SQL Code");
    ASSERT_NE(at, caps.begin());
    EXPECT_EQ(*(at - 1), L"Generate Test Data...");
    in.sel = Sel(dbeObject, otView);
    m = BuildOEMenu(in);
    ASSERT_NE(Top(m, L"Generate SQL Code"), nullptr);
    EXPECT_EQ(TopCaptions(Top(m, L"Generate SQL Code")->sub), std::vector<std::wstring>{L"Everything..."});
    in.sel = Sel(dbeObject, otSchema);
    EXPECT_EQ(Top(BuildOEMenu(in), L"Generate SQL Code")->sub.size(), 2u) << "a schema: every template";
    in.sel = Sel(dbeObject, otSequence);
    EXPECT_EQ(Top(BuildOEMenu(in), L"Generate SQL Code"), nullptr);
    in.sel = Sel(dbeObject, otTable);
    in.opt[dtoAdvObjects] = poYes;
    EXPECT_EQ(Child(Top(BuildOEMenu(in), L"Hide/Show"), L"Show Extended Set of Objects"), nullptr);
    in.advQuery = true;
    EXPECT_NE(Child(Top(BuildOEMenu(in), L"Hide/Show"), L"Show Extended Set of Objects"), nullptr);
}

TEST(ExplorerMenu, ScriptExtensionsGiveCommandsAtTheTopAndPropertiesAndNewInTheSection) {
    TOEMenuInput in;
    in.sel = Sel(dbeObject, otTable);
    in.extCommands = {{L"Row count", L"*"}, {L"Tools|Rebuild", L"table"}, {L"Tools|Sub|Deep", L"table"}};
    in.extAlter = true;
    in.extCreate = {{L"Create key", L"foreign key"}};
    auto m = BuildOEMenu(in);
    const auto caps = TopCaptions(m);
    ASSERT_GE(caps.size(), 4u);
    EXPECT_EQ(std::vector<std::wstring>(caps.begin(), caps.begin() + 4),
              (std::vector<std::wstring>{L"Row count", L"Tools", L"-", L"Quick Data Preview"}));
    EXPECT_EQ(Top(m, L"Row count")->id, kExtCommandBit);
    const TOEMenuItem* tools = Top(m, L"Tools");
    ASSERT_EQ(tools->sub.size(), 2u) << "one submenu per caption, reused";
    EXPECT_EQ(Child(tools, L"Rebuild")->id, kExtCommandBit + 1);
    EXPECT_EQ(Child(Child(tools, L"Sub"), L"Deep")->id, kExtCommandBit + 2);
    const TOEMenuItem* props = FindOEMenuItem(m, cmdExplExtProperties);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->caption, L"Properties...");
    EXPECT_EQ(props->image, 65);
    const TOEMenuItem* add = FindOEMenuItem(m, cmdExplExtNew);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->caption, L"New Foreign Key...");
    EXPECT_EQ(add->image, 66);
    in.extCreate.push_back({L"Create index", L"index"});
    EXPECT_EQ(FindOEMenuItem(BuildOEMenu(in), cmdExplExtNew)->caption, L"New...");
    // without extensions there is neither entry nor separator
    TOEMenuInput plain;
    plain.sel = Sel(dbeObject, otTable);
    m = BuildOEMenu(plain);
    EXPECT_EQ(FindOEMenuItem(m, cmdExplExtProperties), nullptr);
    EXPECT_EQ(TopCaptions(m).front(), L"Quick Data Preview");
}

TEST(ExplorerMenu, SectionsFollowTheSelection) {
    struct Case {
        const char* what;
        TOESelection sel;
        std::vector<std::wstring> firstEntries;
        const wchar_t* absent;
    } cases[] = {
        {"synonym of a table",
         Sel(dbeObject, otTable, kNoFolder, true),
         {L"Quick Data Preview", L"Script Data..."},
         L"Add Column..."},
        {"view", Sel(dbeObject, otView), {L"Edit View", L"-", L"Quick Data Preview"}, L"Show Info"},
        {"procedure",
         Sel(dbeObject, otProc),
         {L"Edit Procedure", L"Show DDL", L"Copy SQL Code as", L"Execute..."},
         L"Quick Data Preview"},
        {"table function",
         Sel(dbeObject, otTblFunc),
         {L"Edit Function", L"Show DDL", L"Execute..."},
         L"Copy SQL Code as"},
        {"Tables folder",
         Sel(dbeFolder, otNone, fldTables),
         {L"Script Data...", L"Script DDL..."},
         L"Visual Database Documenter..."},
        {"schema", Sel(dbeObject, otSchema), {L"Script Data...", L"Script DDL..."}, L"Show DDL"},
        {"Views folder",
         Sel(dbeFolder, otNone, fldViews),
         {L"Script Data...", L"Script DDL...", L"Compare Schema..."},
         L"Export to..."},
        {"sequence", Sel(dbeObject, otSequence), {L"Show DDL", L"-", L"Show Dependencies..."}, L"Show References..."},
        {"table index", Sel(dbeTblObject, otNone), {L"Safe Refactoring", L"Search && Replace"}, L"Show DDL"},
    };
    for (const Case& c : cases) {
        TOEMenuInput in;
        in.sel = c.sel;
        const auto m = BuildOEMenu(in);
        const auto caps = TopCaptions(m);
        ASSERT_GE(caps.size(), c.firstEntries.size()) << c.what;
        EXPECT_EQ(std::vector<std::wstring>(caps.begin(), caps.begin() + long(c.firstEntries.size())), c.firstEntries)
            << c.what;
        bool found = false;
        std::function<void(const std::vector<TOEMenuItem>&)> scan = [&](const std::vector<TOEMenuItem>& items) {
            for (const auto& it : items) {
                found = found || it.caption == c.absent;
                scan(it.sub);
            }
        };
        scan(m);
        EXPECT_FALSE(found) << c.what << " has " << std::string(c.absent, c.absent + wcslen(c.absent));
    }
    // A synonym's entries carry the word "Synonym".
    TOEMenuInput syn;
    syn.sel = Sel(dbeObject, otTable, kNoFolder, true);
    const auto m = BuildOEMenu(syn);
    EXPECT_NE(Child(Top(m, L"Safe Refactoring"), L"Drop Synonym..."), nullptr);
    // The drop of a table index goes to the explorer's own DROP, enabled only when one is built.
    TOEMenuInput idx;
    idx.sel = Sel(dbeTblObject, otNone);
    EXPECT_FALSE(FindOEMenuItem(BuildOEMenu(idx), cmdExplDrop)->enabled);
    idx.canDrop = [] { return true; };
    EXPECT_TRUE(FindOEMenuItem(BuildOEMenu(idx), cmdExplDrop)->enabled);
}

TEST(ExplorerMenu, NothingSelectedLeavesTheTailAndFixedOptionsHaveNoEntry) {
    TOEMenuInput in;
    in.sel = TOESelection{};
    in.sel.folder = fldFiles;
    in.options = DtoBit(dtoFiles) | DtoBit(dtoShowSystem);
    in.opt[dtoShowHints] = poAlways;
    in.opt[dtoFolders] = poNever;
    in.cmdState = [](int id) { return id == cmdDataSearch ? 1 : 0; };
    const auto m = BuildOEMenu(in);
    EXPECT_EQ(TopCaptions(m), (std::vector<std::wstring>{L"Search && Replace", L"Source Control", L"-",
                                                         L"Link Files...", L"-", L"Hide/Show"}));
    EXPECT_FALSE(FindOEMenuItem(m, cmdDataSearch)->enabled);
    EXPECT_TRUE(FindOEMenuItem(m, cmdCodeSearch)->enabled);
    // Source-control entries that need a node are off.
    EXPECT_FALSE(FindOEMenuItem(m, cmdScsGetLatest)->enabled);
    const TOEMenuItem* hide = Top(m, L"Hide/Show");
    std::vector<std::wstring> entries;
    for (const auto& it : hide->sub) entries.push_back(it.caption);
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"Show System Objects", L"Show Source Control Status", L"Show Types",
                                                  L"Show Extended Properties", L"Show Linked Files"}));
    EXPECT_TRUE(hide->sub[0].checked);
    EXPECT_FALSE(hide->sub[1].checked);
    // With every option fixed the submenu goes.
    for (auto& o : in.opt) o = poAlways;
    EXPECT_EQ(Top(BuildOEMenu(in), L"Hide/Show"), nullptr);
    // The extended set needs a version-selected object query.
    TOEMenuInput adv;
    adv.sel = TOESelection{};
    EXPECT_EQ(FindOEMenuItem(BuildOEMenu(adv), cmdExplShowAdvObjects), nullptr);
    adv.advQuery = true;
    EXPECT_NE(FindOEMenuItem(BuildOEMenu(adv), cmdExplShowAdvObjects), nullptr);
    for (int id = cmdExplShowSystem; id <= cmdExplShowAdvObjects; ++id) EXPECT_GE(ExplOptionBit(id), 0);
    EXPECT_EQ(ExplOptionBit(cmdExplRefresh), -1);
}

TEST(ExplorerMenu, TypeWordsAndTheCommandsFolderWords) {
    EXPECT_EQ(OETypeWord(otTable, false), L"Table");
    EXPECT_EQ(OETypeWord(otMView, false), L"Materialized view");
    EXPECT_EQ(OETypeWord(otNone, false), L"?");
    EXPECT_EQ(OETypeWord(otView, true), L"Synonym");
    const std::pair<uint32_t, const wchar_t*> words[] = {
        {0, L"table"}, {3, L"proc"}, {8, L"trigger"}, {9, L""}, {kNoFolder, L""}};
    for (const auto& [folder, word] : words) {
        TOECommand c(nullptr, cmdScriptDdl, nullptr, folder);
        std::wstring name = L"x";
        EXPECT_EQ(c.GetName(5, name), 0);
        EXPECT_EQ(name, word);
        int id = 0;
        c.GetCmd(id);
        EXPECT_EQ(id, cmdScriptDdl);
    }
    // No manager: the entry reports the failure with the command id.
    TOECommand none(nullptr, cmdExportTo, nullptr, kNoFolder);
    std::wstring err;
    const auto saved = ErrHandling;
    ErrHandling = ehSilent;
    EXPECT_FALSE(ExecOECommand(none, &err));
    ErrHandling = saved;
    EXPECT_EQ(err.rfind(L"Error OE Command Execution #60946", 0), 0u) << std::string(err.begin(), err.end());
}

} // namespace qv
