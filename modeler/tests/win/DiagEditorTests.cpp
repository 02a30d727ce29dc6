// The diagram editor window as the user reaches it: "Database Modeling..." through the
// modeler's command row opens it on an empty model; a model file loads into it, its tabs switch
// the diagram shown, and it saves over its file; a file that is not a model leaves it unbound.
// The pictures are left in the temporary folder (qv-modeler-editor*.png).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <objidl.h>
#include <gdiplus.h>

#include "foundation/CommandTable.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/SeamsGuard.h"
#include "modeler/DBObjBlock.h"
#include "modeler/DatabaseModelEx.h"
#include "modeler/DiagramEx.h"
#include "modeler/tests/SampleModel.h"
#include "modeler/win/DiagEditor.h"
#include "modeler/win/DiagramHostWin.h"
#include "module/CmdRegistry.h"
#include "module/Module.h"
#include "tools/pngshot/PngShot.h"
#include "ui/diagram/win/DiagramView.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Forms.h"

namespace qv {
extern const TModule ModelerModule;
}

using namespace qv;
namespace fs = std::filesystem;

namespace {

struct TWindowHost : TCmdHost {
    HWND wnd = nullptr;
    std::vector<std::wstring> missing;
    uintptr_t Window() override { return uintptr_t(wnd); }
    void Missing(uint32_t cmd, const std::wstring& what) override {
        missing.push_back(std::to_wstring(cmd) + L":" + what);
    }
};

struct TNoRunner : ICmdRunner {
    intptr_t DoCmd(uint32_t, intptr_t) override { return 0; }
    void DoCustomCommand(int) override {}
};

std::vector<TfmDiagramEditor*> Editors() {
    std::vector<TfmDiagramEditor*> v;
    for (TBaseForm* f : BaseForms())
        if (auto* e = dynamic_cast<TfmDiagramEditor*>(f)) v.push_back(e);
    return v;
}

intptr_t RunCommand(TCmdHost& host, unsigned id) {
    TCmdRegistry reg;
    reg.Register(ModelerModule.rows.data(), ModelerModule.rows.size());
    const TCmdRow* row = reg.Find(id);
    if (!row || !row->run) return -1;
    TNoRunner runner;
    return row->run(TCmdCall{host, runner, *row, id, 0});
}

std::wstring Caption(HWND w) {
    wchar_t buf[512] = {};
    ::GetWindowTextW(w, buf, 512);
    return buf;
}

// A laid-out 40-table model written to a file by a model of its own, on a hidden form.
fs::path WriteSampleModel() {
    InitModelerWin();
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    TDiagramHostWin host(&form);
    TDatabaseModelEx m(&host);
    FillSampleModel(*m.logicalModel, 40, 55, 4711);
    TatDiagramEx& d = *m.Designer(0);
    for (const auto& o : *m.logicalModel)
        if (!o->hidden) d.CreateDControl(o.get());
    d.RecreateLinks();
    d.AutoLayoutDBDiagram({10, 10}, 0, false);
    const fs::path file = fs::temp_directory_path() / "qv-modeler-editor.dbmodel";
    m.Save(file.wstring());
    return file;
}

} // namespace

TEST(DiagramEditor, DatabaseModelingOpensAnEditorOnAnEmptyModel) {
    TForm target(nullptr);
    target.SetBounds(0, 0, 300, 200);
    TWindowHost host;
    host.wnd = target.Handle();
    const std::size_t before = Editors().size();
    ASSERT_EQ(RunCommand(host, cmdDatabaseModel), 1);
    const std::vector<TfmDiagramEditor*> open = Editors();
    ASSERT_EQ(open.size(), before + 1);
    TfmDiagramEditor* e = open.back();
    PumpQueued();
    EXPECT_TRUE(::IsWindowVisible(e->Handle()));
    EXPECT_EQ(Caption(e->Handle()),
              L"Database Model - Schema ER Diagram  - [Unnamed" + std::to_wstring(e->FToolID) + L".dbmodel]");
    ASSERT_EQ(e->tabs->PageCount(), 3);
    EXPECT_EQ(e->tabs->Pages(2)->Caption(), L"Data Flow");
    ASSERT_TRUE(e->CurrentView());
    EXPECT_TRUE(::IsWindowVisible(e->CurrentView()->Handle()));
    EXPECT_EQ(e->Model()->logicalModel->Count(), 0);
    EXPECT_EQ(e->GetToolInfo().cmd, int(cmdDatabaseModel));
    e->noPrompt = true;
    e->Close();
    PumpQueued();
    EXPECT_EQ(Editors().size(), before) << "closing frees the window";

    TWindowHost bare; // a target without a window has nowhere to open one from
    EXPECT_EQ(RunCommand(bare, cmdDatabaseModel), 0);
    EXPECT_EQ(bare.missing, std::vector<std::wstring>{L"61073:database model"});
}

TEST(DiagramEditor, AModelFileLoadsItsTabsSwitchDiagramsAndItSavesOverItsFile) {
    TSeamsGuard seams;
    static std::wstring box;
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        box = text;
        return 1;
    };
    const fs::path file = WriteSampleModel();
    TfmDiagramEditor* e = ShowDiagramEditor(nullptr);
    e->noPrompt = true;
    ASSERT_TRUE(e->Load(file.wstring()));
    PumpQueued();
    EXPECT_EQ(Caption(e->Handle()), L"Database Model - Schema ER Diagram  - [" + file.wstring() + L"]");
    TatDiagramEx& d = *e->CurrentDesigner();
    EXPECT_EQ(d.ObjBlocks().size(), 40u);
    e->CurrentView()->ZoomToFit();
    PumpQueued();
    ASSERT_TRUE(PrintWindowPng((fs::temp_directory_path() / "qv-modeler-editor.png").wstring(), e->Handle()));
    d.SetZoom(100);
    e->CurrentView()->UpdateScrollBars();
    PumpQueued();
    ASSERT_TRUE(PrintWindowPng((fs::temp_directory_path() / "qv-modeler-editor-100.png").wstring(), e->Handle()));
    // Exported at 100 %, a block's title has its name's dark glyphs between the icon and the box.
    const fs::path pic = fs::temp_directory_path() / "qv-modeler-editor-export.png";
    ASSERT_TRUE(e->ExportPicture(pic.wstring()));
    {
        const TqvDBObjBlock* t = d.ObjBlocks()[1];
        Gdiplus::Bitmap img(pic.c_str());
        ASSERT_EQ(img.GetLastStatus(), Gdiplus::Ok);
        int dark = 0;
        for (int y = int(t->Top()) + 4; y < int(t->Top()) + 16; ++y)
            for (int x = int(t->Left()) + 24; x < int(t->Left() + t->Width()) - 20; ++x) {
                Gdiplus::Color c;
                img.GetPixel(UINT(x), UINT(y), &c);
                dark += c.GetR() + c.GetG() + c.GetB() < 300;
            }
        EXPECT_GT(dark, 15) << "the title's text is in the picture";
    }
    e->CurrentView()->ZoomToFit();
    PumpQueued();
    // The window's menu bar: File, Edit, View.
    HMENU bar = ::GetMenu(e->Handle());
    ASSERT_TRUE(bar);
    ASSERT_EQ(::GetMenuItemCount(bar), 3);
    wchar_t text[64] = {};
    ::GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&File");
    // A block under the view's centre paints in the window: the tab strip leaves it room.
    const TqvDBObjBlock* b = d.ObjBlocks()[0];
    const TDPoint c = d.DiagramToClient({b->Left() + b->Width() / 2, b->Top() + b->Height() / 2});
    POINT inForm{LONG(c.x), LONG(c.y)};
    ::MapWindowPoints(e->CurrentView()->Handle(), e->Handle(), &inForm, 1);
    EXPECT_GT(inForm.y, 20) << "the diagram sits below the tabs";

    // A click on the third tab shows the data-flow diagram alone.
    RECT tab{};
    ::SendMessageW(e->tabs->Handle(), TCM_GETITEMRECT, 2, LPARAM(&tab));
    const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    ::SendMessageW(e->tabs->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(e->tabs->Handle(), WM_LBUTTONUP, 0, at);
    PumpQueued();
    ASSERT_EQ(e->CurrentDiagram(), e->Model()->diagrams[2].get());
    EXPECT_TRUE(::IsWindowVisible(DiagramViewOf(*e->Model()->Designer(2))->Handle()));
    EXPECT_FALSE(::IsWindowVisible(DiagramViewOf(*e->Model()->Designer(0))->Handle()));
    EXPECT_EQ(Caption(e->Handle()).rfind(L"Database Model - Data Flow Diagram  - [", 0), 0u);
    e->SetCurrentDiagram(0);

    // Moved and saved: the file holds the new place and the next version.
    const int version = e->Model()->Version();
    b = d.ObjBlocks()[0];
    const std::wstring name = b->Name();
    d.ObjBlocks()[0]->SetLeft(b->Left() + 300);
    d.Modified();
    EXPECT_TRUE(e->Model()->modified);
    const double left = d.ObjBlocks()[0]->Left();
    ASSERT_TRUE(e->SaveModel()) << "a bound model saves without asking for a name";
    EXPECT_FALSE(e->Model()->modified);
    EXPECT_EQ(e->Model()->Version(), version + 1);
    ASSERT_TRUE(e->Load(file.wstring()));
    auto* again = dynamic_cast<TDiagramBlock*>(e->CurrentDesigner()->FindComponent(name));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Left(), left);

    // Not a model: reported, nothing loaded, and the window no longer names the file.
    const fs::path other = fs::temp_directory_path() / "qv-modeler-notamodel.dbmodel";
    std::ofstream(other) << "<tdg><model/></tdg>";
    box.clear();
    EXPECT_FALSE(e->Load(other.wstring()));
    EXPECT_EQ(box, kNotAModelFile);
    EXPECT_EQ(e->Model()->FileName(), L"");
    EXPECT_EQ(Caption(e->Handle()).find(other.wstring()), std::wstring::npos);
    e->Close();
    PumpQueued();
    fs::remove(file);
    fs::remove(other);
}

// A damaged model handed to the editor window: the user is told which file and where its copy
// went, the window is bound to no file (a save asks for a name), and the file is byte for byte as
// it was after the window closes.
TEST(DiagramEditor, ADamagedModelFileIsToldLeftAsItWasAndNeverSavedOver) {
    TSeamsGuard seams;
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        boxes.push_back(text);
        return 1;
    };
    const fs::path sample = WriteSampleModel();
    std::string whole;
    {
        std::ifstream in(sample, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove(sample);
    ASSERT_GT(whole.size(), 2000u);
    std::string badValue = whole;
    const size_t at = badValue.find("linktype=\"");
    ASSERT_NE(at, std::string::npos);
    badValue.replace(at, 11, "linktype=\"x");
    const std::pair<const char*, std::string> cases[] = {
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"zeroed", std::string(whole.size(), '\0')},
        {"a value that is no number", badValue},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path file = fs::temp_directory_path() / "qv-modeler-damaged.dbmodel";
        const fs::path bad = file.wstring() + L".bad";
        fs::remove(bad);
        std::ofstream(file, std::ios::binary) << bytes;
        boxes.clear();
        TfmDiagramEditor* e = ShowDiagramEditor(nullptr);
        e->noPrompt = true;
        EXPECT_FALSE(e->Load(file.wstring()));
        PumpQueued();
        ASSERT_EQ(boxes.size(), 1u) << "told once";
        EXPECT_NE(boxes[0].find(file.wstring()), std::wstring::npos) << EncodeUtf8(boxes[0]);
        EXPECT_NE(boxes[0].find(L"The file is left as it is; a copy was kept as " + bad.wstring()), std::wstring::npos)
            << EncodeUtf8(boxes[0]);
        EXPECT_EQ(e->Model()->FileName(), L"") << "a save asks for a name";
        EXPECT_EQ(Caption(e->Handle()).find(file.wstring()), std::wstring::npos);
        e->Close();
        PumpQueued();
        auto bytesOf = [](const fs::path& f) {
            std::ifstream in(f, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        EXPECT_TRUE(bytesOf(file) == bytes) << "the file is as it was";
        EXPECT_TRUE(bytesOf(bad) == bytes) << "the copy beside it";
        fs::remove(file);
        fs::remove(bad);
    }
}
