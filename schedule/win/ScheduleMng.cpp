/*
 * Shows the job files of the schedule folder in a list window, each joined with the state of its
 * task in the system's scheduler. Load reads every job and its task into items_, and each row
 * carries a pointer to its job, so rows can be sorted freely. Buttons, check boxes and in-place
 * renaming change the scheduler and the files first and then have the row shown again from the
 * job. While the code itself changes the list, filling_ keeps the resulting notifications from
 * being taken for the user's clicks. Execute keeps one window per process.
 */
#include "schedule/win/ScheduleMng.h"

#include <commctrl.h>
#include <oleauto.h>
#include <taskschd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/Global.h"
#include "foundation/TextRules.h"
#include "foundation/win/ComClient.h"
#include "schedule/win/ScheduleWin.h"
#include "ui/win/MenuIconsWin.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// The order is shared with kColumnWidths and with the texts in Show, and the loops there and in
// Make count to 7: a new column means changing all of them.
const wchar_t* const kColumns[] = {L"Name",         L"Task",      L"Trigger", L"Connection",
                                   L"Project File", L"Data File", L"QVS File"};
const int kColumnWidths[] = {140, 170, 270, 110, 140, 140, 120};

// Binary mode leaves line ends and a byte order mark as they are. A file that cannot be opened
// gives an empty string.
std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TMngWnd;
// The one open window, or null. Execute sets it once the window is complete and Destroyed clears
// it.
TMngWnd* gMng = nullptr;

// Both the public interface and the window. Jobs and Handle cast a TfmScheduleMng straight down to
// this class, so they depend on the object being one.
class TMngWnd final : public TfmScheduleMng, public TSmallWnd {
public:
    explicit TMngWnd(const TScheduleMngHost& h) : TSmallWnd(L"TfmScheduleMng"), host_(h) {}
    ~TMngWnd() override {
        if (ilTaskTypes) ::ImageList_Destroy(ilTaskTypes);
    }

    // Builds the window in a fixed order: columns before Load, since the rows fill them, and
    // pictures after the list they are attached to. False means the window could not be created,
    // and the caller then still owns the object.
    bool Make() {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kScheduleMngClass;
        const int w = 900, h = 380;
        // Centred, but never off the left or top edge: a screen 1920 wide gives x = 510, while one
        // 800 wide would give -50 and gets 0.
        const int x = std::max(0, (::GetSystemMetrics(SM_CXSCREEN) - w) / 2),
                  y = std::max(0, (::GetSystemMetrics(SM_CYSCREEN) - h) / 2);
        if (!CreateWnd(wc, WS_EX_CONTROLPARENT, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, w, h, nullptr))
            return false;
        ::SetWindowTextW(wnd, L"Scheduled Tasks");
        // The size of 10 by 10 is only a start; Layout below gives the list and the buttons their
        // places.
        lvTasks = ::CreateWindowExW(
            WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_EDITLABELS, 0, 0,
            10, 10, wnd, reinterpret_cast<HMENU>(INT_PTR(idMngList)), nullptr, nullptr);
        ::SendMessageW(lvTasks, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        ListView_SetExtendedListViewStyle(lvTasks, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        for (int i = 0; i < 7; ++i) {
            LVCOLUMNW c{};
            c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            c.pszText = const_cast<wchar_t*>(kColumns[i]);
            c.cx = kColumnWidths[i];
            c.iSubItem = i;
            ListView_InsertColumn(lvTasks, i, &c);
        }
        MakeImages();
        const struct {
            int id;
            const wchar_t* text;
        } buttons[] = {
            {idMngSchedule, L"Schedule"}, {idMngDelete, L"Delete"}, {idMngEdit, L"Edit"}, {idMngClose, L"Close"}};
        for (const auto& b : buttons) {
            HWND bt = ::CreateWindowExW(0, L"BUTTON", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                        80, 26, wnd, reinterpret_cast<HMENU>(INT_PTR(b.id)), nullptr, nullptr);
            ::SendMessageW(bt, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        }
        Layout();
        Load();
        ::ShowWindow(wnd, SW_SHOW);
        return true;
    }

    // The jobs in the order of the rows, not of items_. The pointers belong to the window and end
    // with it or with the job's deletion.
    std::vector<const TScheduleObj*> JobsInOrder() const {
        std::vector<const TScheduleObj*> r;
        const int n = ListView_GetItemCount(lvTasks);
        for (int i = 0; i < n; ++i) r.push_back(JobAt(i));
        return r;
    }

private:
    TScheduleMngHost host_;
    HWND lvTasks = nullptr;
    HIMAGELIST ilTaskTypes = nullptr;
    // From task type minus one to a position in ilTaskTypes, or -1 for a type without a picture.
    int imageOf_[16];
    // Held by pointer so that a job keeps its address when the vector grows or shrinks; the rows
    // store that address.
    std::vector<std::unique_ptr<TScheduleObj>> items_;
    // True while the code changes the list; LVN_ITEMCHANGED is then ignored.
    bool filling_ = false;
    int sortColumn_ = 0;

    void MakeImages() {
        ilTaskTypes = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 16, 4);
        for (int i = 0; i < 16; ++i) {
            imageOf_[i] = -1;
            // Icon numbers count from 1, so 0 or less means no picture and the number is lowered
            // by one for the call below.
            if (TaskTypes[i].icon <= 0) continue;
            HBITMAP b = GetMenuBitmap(TaskTypes[i].icon - 1, 1);
            BITMAP bm{};
            // A bitmap of another size is left out, as the image list holds 16 by 16 pictures; its
            // type then keeps -1.
            if (b && ::GetObjectW(b, sizeof(bm), &bm) && bm.bmWidth == 16 && bm.bmHeight == 16)
                imageOf_[i] = ::ImageList_AddMasked(ilTaskTypes, b, RGB(255, 255, 255));
        }
        // Without the menu pictures (a program without the product's resources) the rows keep no room for them.
        if (::ImageList_GetImageCount(ilTaskTypes) > 0) ListView_SetImageList(lvTasks, ilTaskTypes, LVSIL_SMALL);
    }

    void Layout() {
        RECT c{};
        ::GetClientRect(wnd, &c);
        ::MoveWindow(lvTasks, 8, 8, c.right - 16, c.bottom - 56, TRUE);
        // Four buttons of 80 with gaps of 8, set against the right edge: for a client width of 884
        // they start at 532, 620, 708 and 796, and the last ends at 876.
        int x = c.right - 8 - 4 * 88 + 8;
        for (int id : {idMngSchedule, idMngDelete, idMngEdit, idMngClose}) {
            ::MoveWindow(::GetDlgItem(wnd, id), x, c.bottom - 38, 80, 28, TRUE);
            x += 88;
        }
    }

    // Null when there is no such row.
    TScheduleObj* JobAt(int i) const {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        if (!ListView_GetItem(lvTasks, &it)) return nullptr;
        return reinterpret_cast<TScheduleObj*>(it.lParam);
    }
    // Compares only the stored pointer and never looks into the job, so it can also be asked about
    // a job that may be gone. Gives -1 when no row has it.
    int IndexOf(const TScheduleObj* o) const {
        LVFINDINFOW f{};
        f.flags = LVFI_PARAM;
        f.lParam = reinterpret_cast<LPARAM>(o);
        return ListView_FindItem(lvTasks, -1, &f);
    }
    TScheduleObj* Selected() const {
        const int i = ListView_GetNextItem(lvTasks, -1, LVNI_SELECTED);
        return i >= 0 ? JobAt(i) : nullptr;
    }

    // The scheduler's state of the job's task.
    static void ReadTask(TScheduleObj& o) {
        // Cleared first, so a task that is missing or whose XML cannot be read counts as no
        // schedule. On success the trigger settings in o.pars come from the scheduler.
        o.hasSchedule = o.schEnabled = false;
        const std::wstring xml = RegisteredTaskXml(o.pars.taskName);
        bool enabled = false;
        if (!xml.empty() && ReadTaskXml(xml, o.pars, enabled)) {
            o.hasSchedule = true;
            o.schEnabled = enabled;
        }
    }

    void Load() {
        items_.clear();
        std::error_code ec;
        // With the error code, a folder that does not exist yet gives an empty list instead of an
        // exception.
        for (const auto& e : fs::directory_iterator(fs::path(GetScheduleDir()), ec)) {
            if (!e.is_regular_file(ec) || CompareAsciiText(e.path().extension().wstring(), L".qvc") != 0) continue;
            auto o = std::make_unique<TScheduleObj>();
            o->ReadJob(e.path().wstring(), FileBytes(e.path()));
            ReadTask(*o);
            items_.push_back(std::move(o));
        }
        Fill();
    }

    void Fill() {
        const int keep = ListView_GetNextItem(lvTasks, -1, LVNI_SELECTED);
        // Inserting rows and setting their check marks both send change notifications, which would
        // otherwise reach OnCheck as if the user had clicked.
        filling_ = true;
        ListView_DeleteAllItems(lvTasks);
        for (size_t i = 0; i < items_.size(); ++i) {
            LVITEMW it{};
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = int(i);
            it.pszText = const_cast<wchar_t*>(L"");
            // The row must have its pointer before Show runs, because Show finds the row through
            // it.
            it.lParam = reinterpret_cast<LPARAM>(items_[i].get());
            ListView_InsertItem(lvTasks, &it);
            Show(*items_[i]);
        }
        filling_ = false;
        Sort();
        if (keep >= 0 && keep < ListView_GetItemCount(lvTasks)) {
            ListView_SetItemState(lvTasks, keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        UpdateButtons();
    }

    // Writes the job's present state into its row, wherever sorting has put it; a job without a
    // row is passed over.
    void Show(const TScheduleObj& o) {
        const int i = IndexOf(&o);
        if (i < 0) return;
        // Put back at the end rather than set to false: Fill calls this with the flag already on
        // and still has rows to add.
        const bool was = filling_;
        filling_ = true;
        const std::wstring cols[] = {o.pars.taskName,
                                     o.TaskCaption(),
                                     o.hasSchedule ? o.pars.AsString() : L"",
                                     o.ConnectionColumn(),
                                     o.prjFile,
                                     o.DataFileColumn(),
                                     o.qvsFile};
        for (int c = 0; c < 7; ++c) {
            LVITEMW it{};
            it.iItem = i;
            it.iSubItem = c;
            it.mask = LVIF_TEXT;
            it.pszText = const_cast<wchar_t*>(cols[c].c_str());
            ListView_SetItem(lvTasks, &it);
        }
        // The task type's picture stands in the "Task" column's row.
        LVITEMW img{};
        img.iItem = i;
        img.mask = LVIF_IMAGE;
        // Type 0 has no entry and gets no picture; type 3, for example, uses imageOf_[2].
        img.iImage = o.taskType ? imageOf_[o.taskType - 1] : -1;
        ListView_SetItem(lvTasks, &img);
        // Checked only for a task that exists and is enabled. This sends a notification, so it has
        // to stay before the flag is put back.
        ListView_SetCheckState(lvTasks, i, o.hasSchedule && o.schEnabled);
        filling_ = was;
        ::InvalidateRect(lvTasks, nullptr, FALSE);
    }

    // ListView_SortItemsEx hands over row indexes, not the rows' pointers, so the texts are read
    // from the list itself. Triggers therefore sort by their wording and not by time.
    static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM self) {
        auto* m = reinterpret_cast<TMngWnd*>(self);
        wchar_t x[512] = L"", y[512] = L"";
        ListView_GetItemText(m->lvTasks, int(a), m->sortColumn_, x, 512);
        ListView_GetItemText(m->lvTasks, int(b), m->sortColumn_, y, 512);
        return CompareAsciiText(x, y);
    }
    void Sort() {
        filling_ = true;
        ListView_SortItemsEx(lvTasks, &CompareRows, reinterpret_cast<LPARAM>(this));
        filling_ = false;
    }

    // Has to run after every change of the selection. Edit also needs a job whose kind can be
    // opened.
    void UpdateButtons() {
        const TScheduleObj* o = Selected();
        ::EnableWindow(::GetDlgItem(wnd, idMngSchedule), o != nullptr);
        ::EnableWindow(::GetDlgItem(wnd, idMngDelete), o != nullptr);
        ::EnableWindow(::GetDlgItem(wnd, idMngEdit), o && o->CanEdit());
    }

    bool Confirm(const std::wstring& q) {
        if (host_.confirm) return host_.confirm(wnd, q);
        return ::MessageBoxW(wnd, q.c_str(), L"Quorvane", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void Error(const std::wstring& e) {
        if (host_.error)
            host_.error(wnd, e);
        else
            ::MessageBoxW(wnd, e.c_str(), L"Quorvane", MB_OK | MB_ICONERROR);
    }

    // Writes the job and makes (or replaces) its task under pars.taskName.
    bool Reschedule(TScheduleObj& o) {
        // Must come before Text() below, so that the text written to the job file is taken after
        // the sealing.
        o.SealSecrets();
        std::wstring error;
        const bool ok = CreateScheduleQVC(o.pars, o.Text(), false, error);
        if (!ok) Error(error);
        return ok;
    }

    // Called after a check mark has already changed in the list; brings the scheduler in line with
    // it or takes the mark back.
    void OnCheck(int i) {
        TScheduleObj* o = JobAt(i);
        if (!o) return;
        const bool shown = ListView_GetCheckState(lvTasks, i) != 0;
        // Nothing to do when the mark already matches the known state.
        if (shown == (o->hasSchedule && o->schEnabled)) return;
        // The stored state follows only if the scheduler accepted the change. For a job without a
        // task, checking gives shown = true against false, no call is made, and Show clears the
        // mark again.
        if (o->hasSchedule && SetRegisteredTaskEnabled(o->pars.taskName, shown)) o->schEnabled = shown;
        Show(*o); // a job without a task, or a refusal, shows its state again
    }

    void btnScheduleClick() {
        TScheduleObj* o = Selected();
        if (!o) return;
        const std::vector<std::wstring> conns = host_.connections ? host_.connections() : std::vector<std::wstring>{};
        // The dialog works on a copy, so Cancel leaves the job as it was.
        TSchedulePars p = o->pars;
        if (ScheduleDlg(p, wnd, conns)) {
            o->pars = p;
            // Has to come before Reschedule, which writes out the job's text.
            o->ApplyConnection();
            if (Reschedule(*o)) {
                // Read back so that the row shows what the scheduler really holds.
                ReadTask(*o);
                // The task was made, so the job counts as scheduled and enabled even if its XML
                // could not be read back.
                if (!o->hasSchedule) o->hasSchedule = o->schEnabled = true;
            }
        }
        Show(*o);
        UpdateButtons();
    }

    // Renames a job together with its task, or only its file when it has no task. The name is
    // cleaned first; an empty one, or one that compares equal to the old, changes nothing.
    void lvTasksEdited(TScheduleObj& o, const std::wstring& typed) {
        const std::wstring name = CleanTaskName(typed), old = o.pars.taskName;
        if (name.empty() || CompareAsciiText(name, old) == 0) return;
        const std::wstring oldFile = ScheduleJobFileName(GetScheduleDir(), old);
        if (o.hasSchedule) {
            // The task of the new name first; only then the old one goes.
            o.pars.taskName = name;
            if (!Reschedule(o)) {
                // The old task and file are still in place, so the job goes back to their name.
                o.pars.taskName = old;
                return;
            }
            // Reached only when the new task and job file exist; a failure before this point loses
            // nothing.
            DeleteScheduleTask(old);
            std::error_code ec;
            fs::remove(fs::path(oldFile), ec);
            ReadTask(o);
        } else {
            const std::wstring newFile = ScheduleJobFileName(GetScheduleDir(), name);
            // An existing file of the new name belongs to another job and is not overwritten. The
            // job takes the name only after the move has worked.
            if (fs::exists(fs::path(newFile)) || !::MoveFileW(oldFile.c_str(), newFile.c_str())) {
                Error(L"The job cannot be renamed to \"" + name + L"\".");
                return;
            }
            o.pars.taskName = name;
        }
    }

    void btnDeleteClick() {
        TScheduleObj* o = Selected();
        if (!o || !Confirm(L"Do you really want to delete selected task?")) return;
        if (o->hasSchedule) DeleteScheduleTask(o->pars.taskName);
        std::error_code ec;
        fs::remove(fs::path(ScheduleJobFileName(GetScheduleDir(), o->pars.taskName)), ec);
        // The row goes before the object: it holds the job's pointer, and IndexOf needs the row to
        // be there still. The erase below then frees the job, after which o must not be used.
        filling_ = true;
        ListView_DeleteItem(lvTasks, IndexOf(o));
        filling_ = false;
        items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == o; }),
                     items_.end());
        UpdateButtons();
    }

    void btnEditClick() {
        TScheduleObj* o = Selected();
        // The error covers both a host without an edit function and one whose edit function
        // returns false.
        if (o && o->CanEdit() && !(host_.edit && host_.edit(*o)))
            Error(L"The tool of the task \"" + o->pars.taskName + L"\" cannot be opened here.");
    }

    LRESULT OnNotify(NMHDR* n) {
        if (n->idFrom != UINT_PTR(idMngList)) return 0;
        switch (n->code) {
            case LVN_ITEMCHANGED: {
                auto* c = reinterpret_cast<NMLISTVIEW*>(n);
                if (filling_) return 0;
                // The check box is the row's state image, 1 for unchecked and 2 for checked, kept
                // in bits 12 to 15. Checking gives 0x1000 ^ 0x2000 = 0x3000, which is not zero
                // under the mask, while a mere change of selection leaves these bits equal.
                if ((c->uChanged & LVIF_STATE) && ((c->uNewState ^ c->uOldState) & LVIS_STATEIMAGEMASK) &&
                    c->iItem >= 0)
                    OnCheck(c->iItem);
                if ((c->uChanged & LVIF_STATE) && ((c->uNewState ^ c->uOldState) & LVIS_SELECTED)) UpdateButtons();
                return 0;
            }
            case LVN_COLUMNCLICK:
                sortColumn_ = reinterpret_cast<NMLISTVIEW*>(n)->iSubItem;
                Sort();
                return 0;
            case LVN_ENDLABELEDITW: {
                auto* d = reinterpret_cast<NMLVDISPINFOW*>(n);
                // Null text means the edit was cancelled.
                if (!d->item.pszText) return FALSE;
                if (TScheduleObj* o = JobAt(d->item.iItem)) {
                    lvTasksEdited(*o, d->item.pszText);
                    // Shown after the edit control is gone, so the list keeps the name it gets here.
                    ::PostMessageW(wnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(o));
                }
                // FALSE makes the list drop the typed text; the row gets the cleaned name, or the
                // old one after a failure, from the posted message.
                return FALSE;
            }
            case NM_CUSTOMDRAW: {
                auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(n);
                // Each stage has to ask for the next: the list for its items, the item for a call
                // after it is painted. Without both answers the square below would never be drawn,
                // and drawn earlier it would be covered by the check box.
                if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
                if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYPOSTPAINT;
                if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
                    const auto* o = reinterpret_cast<const TScheduleObj*>(cd->nmcd.lItemlParam);
                    if (o && !o->hasSchedule) {
                        // No task in the scheduler: a grey square in place of the check box.
                        RECT r{};
                        ListView_GetItemRect(lvTasks, int(cd->nmcd.dwItemSpec), &r, LVIR_BOUNDS);
                        // In a row 17 high the square starts 3 below the top and covers 3 to 15,
                        // around the middle at 8.
                        const int top = r.top + (r.bottom - r.top - 11) / 2;
                        RECT box{r.left + 3, top, r.left + 3 + 13, top + 13};
                        HBRUSH silver = ::CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
                        ::FillRect(cd->nmcd.hdc, &box, silver);
                        ::DeleteObject(silver);
                    }
                }
                return CDRF_DODEFAULT;
            }
            default:
                return 0;
        }
    }

    LRESULT Proc(UINT m, WPARAM wParam, LPARAM lParam) override {
        switch (m) {
            case WM_SIZE:
                Layout();
                return 0;
            case WM_NOTIFY:
                return OnNotify(reinterpret_cast<NMHDR*>(lParam));
            case WM_APP + 1: {
                auto* o = reinterpret_cast<TScheduleObj*>(lParam);
                // The job may have been deleted between posting and now; the pointer is looked up
                // in the rows before it is used.
                if (IndexOf(o) >= 0) Show(*o);
                UpdateButtons();
                return 0;
            }
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case idMngSchedule:
                        btnScheduleClick();
                        return 0;
                    case idMngDelete:
                        btnDeleteClick();
                        return 0;
                    case idMngEdit:
                        btnEditClick();
                        return 0;
                    case idMngClose:
                    case IDCANCEL:
                        ::DestroyWindow(wnd);
                        return 0;
                }
                return 0;
            case WM_GETMINMAXINFO: {
                auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
                mm->ptMinTrackSize = {480, 220};
                return 0;
            }
            default:
                return TSmallWnd::Proc(m, wParam, lParam);
        }
    }

    void Destroyed() override {
        // Lets the next Execute make a new window instead of bringing up one that is gone.
        if (gMng == this) gMng = nullptr;
    }
};

} // namespace

// Brings up the open window if there is one; the host passed in is then ignored and the window
// keeps the one it was made with.
HWND TfmScheduleMng::Execute(const TScheduleMngHost& host) {
    if (gMng && gMng->wnd) {
        ::ShowWindow(gMng->wnd, SW_SHOWNORMAL);
        ::SetForegroundWindow(gMng->wnd);
        return gMng->wnd;
    }
    auto* w = new TMngWnd(host);
    if (!w->Make()) {
        // Until GiveToWnd the object belongs to this function, so a failed Make has to delete it
        // here.
        delete w;
        return nullptr;
    }
    w->GiveToWnd();
    // Set last, so Current never gives out a window that is still being built.
    gMng = w;
    return w->wnd;
}

TfmScheduleMng* TfmScheduleMng::Current() { return gMng; }

std::vector<const TScheduleObj*> TfmScheduleMng::Jobs() const {
    return static_cast<const TMngWnd*>(this)->JobsInOrder();
}

HWND TfmScheduleMng::Handle() const { return static_cast<const TMngWnd*>(this)->wnd; }

} // namespace qv
