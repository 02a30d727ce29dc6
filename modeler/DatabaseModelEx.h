// A database model tied to diagram controls placed in a host window: its three diagrams
// (physical, logical, conceptual), deletion with the clean-up of blocks and hidden objects,
// editing through the object editor, and the model file ".dbmodel" (root "dbm"): the logical
// model element by element, then each diagram as its control's text.
//
// Loading binds the model to the file only when the whole file was read: a file with a wrong
// root, a missing attribute or a bad value leaves the model unbound (FileName empty), so a
// Save cannot overwrite the file with the part that was read. Saving writes a temporary file
// beside the target and renames it over it, and raises the version only when that succeeded.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "modeler/dbModelObjs.h"

namespace qv {

class TatDiagramEx;
class TDatabaseModelEx;

// The window that parents the diagram controls: it gives each new control its window
// (client-aligned, hidden) and keeps nothing else.
class TDiagramHost {
public:
    virtual ~TDiagramHost() = default;
    virtual void PlaceDiagram(TatDiagramEx& control) = 0;
};

// The object editor of the modeler's windows: edits obj (subObj, one of its relations, shown
// selected) on copies and commits on OK; false when it was already open or the user cancelled.
class TObjectEditor {
public:
    virtual ~TObjectEditor() = default;
    virtual bool EditObj(TlmDBObject* obj, TDatabaseModelEx* model, TObject* subObj) = 0;
};
// The process's editor; nullptr (the default) edits nothing.
void SetObjectEditor(TObjectEditor* editor);
TObjectEditor* ObjectEditor();

// A model file that cannot be read or written: the message names the file and the fault.
class EModelFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDatabaseModelEx : public TDatabaseModel {
public:
    // With a host: the three diagrams at positions 0, 1, 2; without one none.
    explicit TDatabaseModelEx(TDiagramHost* ADiagramHost);
    ~TDatabaseModelEx() override;

    TdmDiagram* NewDiagram(TdmDiagramType diagramType) override;
    // A diagram (with its control), or an object (with its blocks, then the hidden objects no
    // longer reached when one of its relations led to one); modified either way.
    void DeleteObject(TObject* obj) override;
    void DeleteUnusedHidden();
    bool EditObject(TlmDBObject* obj, TObject* subObj);

    // Throws EModelFileError when the file cannot be written; FileName, Version and modified
    // are then unchanged.
    void Save(const std::wstring& AFileName);
    // Throws EModelFileError for an unreadable file, malformed XML, a missing attribute or a
    // bad value (the objects before the fault stay); a wrong root is shown as an error and
    // loads nothing. FileName is AFileName only after a whole load, else empty. A file read in
    // part is kept aside as "<name>.bad" (DamagedFile.h), which the message names.
    void Load(const std::wstring& AFileName);

    const std::wstring& FileName() const { return FFileName; }
    // What the last Load left out of the diagrams (a control of an unknown class, a bad
    // property), one line each; the rest loaded.
    std::vector<std::wstring> LoadWarnings;
    int Version() const { return FVersion; }
    TDiagramHost* DiagramHost() const { return FDiagramHost; }
    TatDiagramEx* Designer(int i) const;

private:
    void LoadWhole(const std::wstring& AFileName);
    TDiagramHost* FDiagramHost;
    std::wstring FFileName;
    int FVersion = 0;
};

// The message a model file with a wrong root gets.
extern const wchar_t* const kNotAModelFile;

} // namespace qv
