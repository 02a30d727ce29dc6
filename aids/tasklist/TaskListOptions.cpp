// The options dialog's settings over the store.
#include "aids/tasklist/TaskListOptions.h"

#include "aids/tasklist/TaskStore.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"

namespace qv {

namespace {
// Nine digits at most keep the value within a 32-bit int, as 999999999 is below 2147483647. Signs,
// spaces and an empty text fail.
bool IsDelay(const std::wstring& t) {
    if (t.empty() || t.size() > 9) return false;
    for (wchar_t c : t)
        if (c < L'0' || c > L'9') return false;
    return true;
}
// The attribute is appended only when missing, so a repeated save does not duplicate it. The UTF-8
// text is a temporary, which is enough because pugixml copies the string.
void SetAttr(pugi::xml_node n, const char* name, const std::wstring& v) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a = XmlUtf8(v).c_str();
}
} // namespace

// The attributes tested for presence keep their defaults when the store lacks them. The folders
// and entries are appended to the lists, so Load expects an object whose lists are still empty; a
// second call would double them.
void TTaskListOptions::Load(const std::wstring& dir) {
    GuardBoundary([] { return std::wstring(L"ShowTaskListOptions: read"); },
                  [&] {
                      TTaskStore store(TTaskStore::tmRead, dir);
                      const pugi::xml_node s = store.Root().child("settings");
                      if (!s) return;
                      if (s.attribute("autoupdate")) autoUpdate = AttrText(s, "autoupdate") != L"0";
                      if (const pugi::xml_node f = s.child("files")) {
                          subfolders = AttrText(f, "subfolders") != L"0";
                          filter = AttrText(f, "filter");
                          if (f.attribute("delay")) fileDelay = AttrText(f, "delay");
                          for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling())
                              folders.push_back(XmlText(c.child_value()));
                      }
                      if (const pugi::xml_node o = s.child("objects")) {
                          if (o.attribute("delay")) dbDelay = AttrText(o, "delay");
                          if (o.attribute("sysobjects")) sysObjects = AttrText(o, "sysobjects") != L"0";
                          for (pugi::xml_node c = o.first_child(); c; c = c.next_sibling())
                              entries.push_back(XmlText(c.child_value()));
                      }
                  });
}

// An existing element is reused, so attributes not set here survive, but its children are removed
// first: the lists replace the stored ones and do not add to them. The element names "folder" and
// "object" are not checked by Load, which takes the text of each child in order. changeFlag is not
// stored.
void TTaskListOptions::Save(const std::wstring& dir) const {
    TTaskStore store(TTaskStore::tmWrite, dir);
    pugi::xml_node s = store.Section("settings");
    SetAttr(s, "autoupdate", autoUpdate ? L"1" : L"0");
    pugi::xml_node f = s.child("files") ? s.child("files") : s.append_child("files");
    SetAttr(f, "subfolders", subfolders ? L"1" : L"0");
    SetAttr(f, "filter", filter);
    SetAttr(f, "delay", fileDelay);
    while (pugi::xml_node c = f.first_child()) f.remove_child(c);
    for (const std::wstring& folder : folders) f.append_child("folder").text() = XmlUtf8(folder).c_str();
    pugi::xml_node o = s.child("objects") ? s.child("objects") : s.append_child("objects");
    while (pugi::xml_node c = o.first_child()) o.remove_child(c);
    SetAttr(o, "delay", dbDelay);
    SetAttr(o, "sysobjects", sysObjects ? L"1" : L"0");
    for (const std::wstring& e : entries) o.append_child("object").text() = XmlUtf8(e).c_str();
    store.Save();
}

// The file delay is tested first, so 1 is returned when both are bad.
int TTaskListOptions::InvalidDelay() const {
    if (!IsDelay(fileDelay)) return 1;
    if (!IsDelay(dbDelay)) return 2;
    return 0;
}

// Each cut shortens the copy by its last name until nothing is left, so "c"."Database" counts 2
// and an empty entry 0.
int TTaskListOptions::EntryParts(const std::wstring& entry) {
    std::wstring rest = entry;
    int n = 0;
    while (!rest.empty()) {
        CutLastName(rest);
        ++n;
    }
    return n;
}

} // namespace qv
