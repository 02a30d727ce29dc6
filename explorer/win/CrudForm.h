// The "SQL Code Generator" wizard (not modal): the code generator of the options for the
// connection's kind, its templates ticked in a list, the objects ticked in the object tree,
// then the generator's variables, then the log of the run. "Execute" runs the code on a clone
// of the target's completion manager, object by object; "Save Script..." writes it as one
// script, or one file per object beside it. The run's rules are explorer/BulkCodeGen.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "explorer/BulkCodeGen.h"
#include "explorer/win/DbTreeFrame.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TAssistManager;

// How a template body is expanded by the snippet engine of the target window (installed by the
// target layer, which owns the snippets): the caller's variables by index, the result in out.
using TBulkExpander = std::function<bool(HWND target, const std::wstring& body, const std::vector<std::wstring>& names,
                                         const std::function<std::wstring(size_t)>& value, std::wstring& out)>;
TBulkExpander& BulkExpander();

class TfmCRUD : public TBaseForm {
    QV_CLASS(TfmCRUD, TBaseForm)
public:
    explicit TfmCRUD(TComponent* owner);
    ~TfmCRUD() override;

    TPageControl* pcMain;
    TTabSheet *tsObjects, *tabVars, *tsLog;
    TComboBox* cbWork;
    TListView* lvObjs;
    TGroupBox* gbOptions;
    TCheckBox *chbSaveLog, *chbErrorStop, *chbFilePerObject;
    TComboBox* cbFile;
    TButton* btnBrowse;
    TfrmDBTree* fmSelObjs;
    TProgressBar* pbProgress;
    TRichEdit* reLog;
    TButton *btnStop, *btnBack, *btnNext, *btnSave, *btnClose;

    // False when the options hold no generator for the connection's kind.
    bool Prepare(TAssistManager& am, const TPrefGroup* bulks, HWND target, const std::wstring& objects, int genIndex);
    void cbWorkChange();
    void UpdateState();
    // "Next"/"Execute" (asScript false) and "Save Script..." (true); scriptFile: the file chosen
    // (empty: the save dialog asks).
    void ExecuteClick(bool asScript, const std::wstring& scriptFile = {});
    void BackClick();
    // The variables' values from the page; false (the input focused, the error shown) when one
    // is missing or refused.
    bool ReadVariables();
    const TBulkGenerator* Generator() const;
    const TBulkRunResult& LastRun() const { return lastRun_; }
    std::wstring LogText() const;
    TToolInfo GetToolInfo() override;

    std::unique_ptr<TAssistManager> am;
    HWND trgWnd = nullptr;
    bool stop = false, updCache = false;
    std::vector<std::wstring> varValues;

private:
    friend class TCrudSite;
    void BuildVariablesPage();
    void SetLogFile(const std::wstring& name);
    void Log(const std::wstring& text, TBulkLog color);
    std::vector<TBulkObject> TickedObjects();
    std::vector<TBulkChoice> gens_;
    std::vector<TWinControl*> inputs_;
    bool varsBuilt_ = false;
    TBulkRunResult lastRun_;
};

// Opens the wizard for am's connection with the objects (a comma list, "*" wildcards) ticked and
// the generator at genIndex of the options chosen; warns when there is none.
TfmCRUD* ShowCRUDForm(TAssistManager& am, HWND target, const std::wstring& objects, int genIndex);
// The same over a given "bulks" group of the options.
TfmCRUD* ShowCRUDForm(TAssistManager& am, const TPrefGroup* bulks, HWND target, const std::wstring& objects,
                      int genIndex);
TfmCRUD* OpenCRUDForm();

} // namespace qv
