// The "Diagram Editor" window: a free-standing window holding one database model with its three
// diagrams, one shown at a time under the tabs "Entity Relationship", "Data Access
// Dependencies" and "Data Flow". Its menus open, save and export model files, lay a diagram out
// and zoom it; the diagrams themselves take the mouse, keys and clipboard as their control does.
//
// A new window starts an empty model of the connection's database kind (SQL Server without
// one), its first two diagrams themed "Default" from the user's themes file. Open, New Model and
// closing ask to save a modified model first ("Would you like to save changes in current
// model?"); Cancel keeps everything as it was. A file that does not load whole leaves the model
// unbound, so Save then asks for a name instead of overwriting the file.
#pragma once
#include <memory>
#include <string>

#include "modeler/DiagramThemes.h"
#include "modeler/dbModelObjs.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TAssistManager;
class TDatabaseModelEx;
class TDiagramHostWin;
class TDiagramView;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TPanel;
class TatDiagramEx;

class TfmDiagramEditor : public TBaseForm {
    QV_CLASS(TfmDiagramEditor, TBaseForm)
public:
    explicit TfmDiagramEditor(TComponent* owner);
    ~TfmDiagramEditor() override;

    // Reads the file into the model (the old model's content replaced); false with the error
    // shown when it did not load whole, the model then unbound.
    bool Load(const std::wstring& AFileName);
    // Writes the model to the file; false with the error shown when it could not.
    bool Save(const std::wstring& AFileName);
    // Save to the model's file, or Save As for an unbound model; false when nothing was saved.
    bool SaveModel();
    bool SaveModelAs();
    // The save question: true when the caller may go on (saved, not modified, or No).
    bool AskSave();
    // A new empty model (after the save question); false when the user cancelled.
    bool NewModel();
    // Makes the diagram at index 0-2 current: its control shown, the others hidden.
    void SetCurrentDiagram(int index);
    // "Automatic Layout" of the current diagram: every block, from the top left.
    void AutoLayout();
    void ZoomIn();
    void ZoomOut();
    // The current diagram's picture to a file by its extension; false with the error shown.
    bool ExportPicture(const std::wstring& path);
    void UpdateCaption();
    // "Unnamed" FToolID ".dbmodel" for an unsaved model, else its file name.
    std::wstring ModelDisplayName() const;

    TToolInfo GetToolInfo() override;
    // Asks to save a modified model unless noPrompt is set; Cancel keeps the window open.
    bool CloseQuery() override;

    TDatabaseModelEx* Model() const { return dbModel.get(); }
    TdmDiagram* CurrentDiagram() const { return FDiagObj; }
    TatDiagramEx* CurrentDesigner() const;
    TDiagramView* CurrentView() const;

    TMainMenu* mnuMain = nullptr;
    TPageControl* tabs = nullptr;
    TPanel* pnlDiagram = nullptr;
    // Set, closing asks nothing (a model left unsaved is lost).
    bool noPrompt = false;
    int FToolID = 0;
    TDbType dbType = dbSqlServer;

protected:
    void WndProc(TMessage& m) override;

private:
    void MakeModel();
    void BuildMenu();
    std::unique_ptr<TDiagramHostWin> host;
    std::unique_ptr<TDatabaseModelEx> dbModel;
    TqvDiagramThemes themes;
    TdmDiagram* FDiagObj = nullptr;
};

// Opens a new editor window (not modal) for the connection of am (nullptr: files only) and
// returns it.
TfmDiagramEditor* ShowDiagramEditor(TAssistManager* am);

} // namespace qv
