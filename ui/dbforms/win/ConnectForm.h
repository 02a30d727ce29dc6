// The connection dialog: asks for the server, database, authentication, user, password,
// client and options of one database kind, composes the connection string, connects through
// the caller's database manager, checks the server's kind and keeps the connection among the
// saved ones. One dialog per process; within a batch (one key of the target manager) it is
// offered once.
#pragma once
#include "ui/dbforms/ConnectModel.h"
#include "ui/vcl/win/Vcl.h"
#include "ui/win/BaseForm.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

class TConnectPref;
class TConnectGrPref;
class TDBManager;

// The ODBC data sources (flags & 1: "DSN=" + name, the current user's then the machine's)
// and drivers (flags & 2: "Driver={" + name + "}"), sorted.
std::vector<std::wstring> GetOdbcSources(unsigned flags);

// Draws the banner of a database kind into the image (a bitmap of the image's size).
void PaintDbTypeImage(TImage* image, TDbType dbType);

class TfmConnect : public TBaseForm {
    QV_CLASS(TfmConnect, TBaseForm)
public:
    explicit TfmConnect(TComponent* owner);
    ~TfmConnect() override;

    // Built for this connection (pconn) and manager (pdbm); the caller's variables are
    // updated through the pointers.
    void Setup(std::unique_ptr<TDBManager>* pdbm, TConnectPref** pconn, bool forTarget, bool editOnly);
    // Shows the dialog modally: 1 connected, 2 cancelled, 4 another kind was chosen.
    int Execute(int showType);
    // What Execute does before showing: the kind selector, the button row, the layout.
    void Prepare(int showType);
    // The Connect action: sender nullptr for the silent attempt. True when connected.
    bool ConnectClick(TObject* sender);
    // After a silent attempt that failed: its reason is told when the dialog shows.
    void NoteFailedAttempt();

    void SaveState(TIniFile& ini) override;
    void LoadState(const TIniFile& ini) override;

    // The fields as they stand now.
    TConnFields CurrentFields() const;
    void SetRawVisible(bool v);
    bool RawVisible() const { return FRawShown; }
    void SetOptionsVisible(bool v);
    bool OptionsVisible() const { return FOptionsShown; }
    // The kind chosen in the selector (Execute's result 4).
    TDbType ChosenDbType() const { return FChosenType; }

    TLabel *lbServer, *lbPort, *lbDbName, *lbAuth, *lbUserName, *lbUserPswd;
    TComboBox *cbServer, *cbPort, *cbDbName, *cbAuth, *cbUserName, *cbUserPswd;
    TButton* btnBrowseDb;
    TEdit* edUserPswd;
    TCheckBox *chbSave, *chbAuto;
    TImage* imgTop;
    TLabel *lbDcType, *lbDllName, *lbTimeConn, *lbTimeComm, *lbConnName, *lbRaw;
    TComboBox *cbDcType, *cbDllName;
    TButton *btnDbType, *btnBrowseDll;
    TEdit *edTimeConn, *edTimeComm, *edConnName;
    TCheckBox* chbConn;
    TLabel* lbDbType;
    TComboBox* cbDbType;
    TMemo* memoRaw;
    TButton *btnOk, *btnCancel, *btnOptions;

private:
    void BuildControls();
    void ApplyLayout();
    void Arrange();
    void LoadConn(TConnectPref* c, bool keepDefaults);
    void FillClients();
    void ClientChanged();
    // Oracle: the net service names of the library's "tnsnames.ora" replace the entries of the
    // server list after the saved connections.
    void LoadNetServiceNames(const std::wstring& library);
    void ServerSelected();
    void AuthChanged();
    void RefreshAutoName();
    void SetFieldsFromModel(const TConnFields& f);
    void ParseRawBack(TConnField cause);
    void StoreFields(TConnectPref& c, bool libraryChanged);
    TDcType CurrentClient() const;
    bool RowShown(TConnField f) const;
    bool BrowseDbShown() const;
    bool OsAuth() const;

    std::unique_ptr<TDBManager>* FPdbm = nullptr;
    TConnectPref** FPconn = nullptr;
    TConnectPref* FConn = nullptr;    // the dialog's connection
    TConnectPref* FNewConn = nullptr; // a saved connection this dialog added
    TConnectGrPref* FGroup = nullptr; // the saved connections
    bool FTarget = false;             // opened for an editor target
    bool FEditOnly = false;
    TDbType FDbType = dbOracle;
    TDcType FDcType = dcOdbc;
    std::vector<TDcType> FClients;
    std::vector<TConnectPref*> FServerConns; // the object of each cbServer item
    std::vector<TConnFieldLayout> FLayout;
    std::vector<std::wstring> FOdbcList;
    bool FOdbcRead = false;
    TOciHomes FOciHomes;      // Oracle: the homes of the machine
    std::wstring FOciDll;     // the OCI library the process has loaded
    std::wstring FTnsWarned;  // the names file problem told already
    std::wstring FTnsPending; // ... and waiting for the dialog to show
    // Why the attempt that brought the dialog up failed (the manager's connectError), told when
    // the dialog shows: the user sees the reason before being asked again.
    std::wstring FFailPending;
    bool FNameAuto = true;
    bool FSettingName = false;
    bool FRawShown = false;
    bool FOptionsShown = false;
    std::wstring FRawCust; // custVals while the raw view is closed
    TDbType FChosenType = dbOracle;
    int FShowType = 0;
};

// The dialog for a manager variable and a connection variable. showType: 0 plain, 1 without
// "DB Type...", 2 silent first (the target knows a context), 3 as 2 for auto connect, 4 silent
// first then with the kind selector, -1 with the kind selector. Result: 1 connected through the
// dialog, 6 connected without it, 2 cancelled or refused.
int ShowConnectDialog(std::unique_ptr<TDBManager>* pdbm, TConnectPref** pconn, bool forTarget, int showType,
                      bool editOnly);
// The dialog open now, else nullptr.
TfmConnect* OpenConnectDialog();
void BeginConnectBatch();
void EndConnectBatch();

} // namespace qv
