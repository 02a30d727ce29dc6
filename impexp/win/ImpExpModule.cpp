// The data files' module: "Import from Excel (XLS, CSV, XML)..." opens the spreadsheet import
// on the request's connection; "Import Data from XML or JSON Schema...", "Export Data to
// XML or JSON Schema..." and "Transfer Data..." open the import, export and transfer window on
// the request's connection (a custom command's project file is loaded into it). The command
// rows stay with the completion, which connects first; this module plugs in the windows from its
// start to its stop and closes every open window at its stop (a run in progress ends at its
// next step and frees its project). The data-export dialog's XML and JSON outputs into one file
// go to the export window too, which starts at once.
#include <windows.h>

#include <vector>

#include "assist/cache/AssistExport.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/CommandTable.h"
#include "impexp/win/ExcelImpForm.h"
#include "impexp/win/ImportXmlForm.h"
#include "module/Module.h"

namespace qv {

extern const TModule ImpExpModule;

namespace {

ISavedConns* Conns = nullptr;

template <TImpExpKind Kind>
bool OpenWizard(TAssistManager& am, const TObjectToolRequest& r) {
    // An import without a project asks for its file; cancelling it opens nothing, which is no failure.
    (void)ShowImportXML(am, Kind, r.projectFile, {}, Conns);
    return true;
}

bool OpenExcelImport(TAssistManager& am, const TObjectToolRequest&) {
    // Cancelling the file's choice opens nothing, which is no failure.
    (void)ShowExcelImport(am);
    return true;
}

void CloseWizards() {
    for (TBaseForm* f : std::vector<TBaseForm*>(BaseForms())) {
        if (auto* x = dynamic_cast<TfmExcelImport*>(f)) {
            if (x->Running())
                x->Close();
            else
                delete x;
            continue;
        }
        if (auto* w = dynamic_cast<TfmImportXML*>(f)) {
            w->SetModified(false);
            if (w->Running())
                w->Close();
            else
                delete w;
        }
    }
}

void StartImpExp(const TModuleEnv& env) {
    Conns = env.savedConns;
    SetObjectToolOpener(cmdImportExcel, OpenExcelImport);
    SetObjectToolOpener(cmdImportXml, OpenWizard<ieImport>);
    SetObjectToolOpener(cmdExportXml, OpenWizard<ieExport>);
    SetObjectToolOpener(cmdTransferData, OpenWizard<ieTransferData>);
    XmlExportEntry() = [](TAssistManager& am, const std::vector<std::wstring>& objects, const std::wstring& file,
                          const TExportFormat& fmt) {
        return ExecXMLExport(am, objects, file, fmt.saveLog, fmt.timeFmt, fmt.dateFmt);
    };
}

void StopImpExp() {
    for (int cmd : {cmdImportExcel, cmdImportXml, cmdExportXml, cmdTransferData}) SetObjectToolOpener(cmd, nullptr);
    XmlExportEntry() = nullptr;
    CloseWizards();
    Conns = nullptr;
}

} // namespace

const TModule ImpExpModule{.name = L"xml and json tools", .rows = {}, .start = StartImpExp, .stop = StopImpExp};

} // namespace qv
