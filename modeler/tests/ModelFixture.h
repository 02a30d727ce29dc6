// What the modeler's tests build models and diagrams with: objects and columns in one line, a
// model whose diagrams have no window, and a site that records what a diagram asks of its
// window (posted messages, questions, timers) and answers as told.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modeler/DatabaseModelEx.h"
#include "modeler/DiagramEx.h"
#include "modeler/dbModelObjs.h"

namespace qv {

inline TlmDBObject* AddObject(TLogicalModel& m, const std::wstring& db, const std::wstring& sch,
                              const std::wstring& name, TObjType kind = otTable) {
    TlmDBObject* o = m.NewItem();
    o->SetDatabase(db);
    o->SetSchema(sch);
    o->SetName(name);
    o->OType = kind;
    return o;
}

inline TlmColumn* AddColumn(TlmDBObject* o, const std::wstring& name, const std::wstring& type, bool isnull = false,
                            char key = 0) {
    TlmColumn* c = o->columns.NewItem();
    c->SetName(name);
    c->dataType = type;
    c->isnull = isnull;
    c->key = key;
    return c;
}

inline TlmLink* AddRelation(TlmDBObject* from, const TlmDBObject* to, TlmLinkType type,
                            std::vector<std::wstring> src = {}, std::vector<std::wstring> ref = {}) {
    TlmLink* l = from->AddJoin(to);
    l->linkType = type;
    l->srcColumns = std::move(src);
    l->refColumns = std::move(ref);
    return l;
}

// Records what the scene asks of a window; posted-to-self messages wait for Pump.
class TRecordingSite : public TDiagramSite {
public:
    struct TMsg {
        unsigned msg;
        std::uintptr_t w;
        std::intptr_t l;
    };
    std::vector<TMsg> formPosts;
    std::deque<TMsg> selfPosts;
    std::vector<std::wstring> questions;
    bool answer = true;
    std::map<int, unsigned> timers;
    std::wstring clipboard;
    std::function<std::intptr_t(unsigned, std::uintptr_t)> onSend;
    std::vector<std::wstring> edits; // texts the in-place editor was opened with
    std::function<void(const std::wstring&)> lastCommit;
    std::wstring chosenFile;
    int resized = 0;
    TatDiagram* scene = nullptr;

    bool HasWindow() const override { return true; }
    void PostToForm(unsigned msg, std::uintptr_t w, std::intptr_t l) override { formPosts.push_back({msg, w, l}); }
    std::intptr_t SendToForm(unsigned msg, std::uintptr_t w, std::intptr_t l) override {
        return onSend ? onSend(msg, w) : 0;
    }
    void PostToSelf(unsigned msg, std::uintptr_t w, std::intptr_t l) override { selfPosts.push_back({msg, w, l}); }
    bool AskYesNo(const std::wstring& q) override {
        questions.push_back(q);
        return answer;
    }
    void StartTimer(int id, unsigned ms) override { timers[id] = ms; }
    void StopTimer(int id) override { timers.erase(id); }
    bool SetClipboardText(const std::wstring& t) override {
        clipboard = t;
        return true;
    }
    std::wstring ClipboardText() override { return clipboard; }
    void EditText(const TDRect&, const std::wstring& text, const TDgrFontSpec&, bool,
                  std::function<void(const std::wstring&)> commit) override {
        edits.push_back(text);
        lastCommit = std::move(commit);
    }
    bool ChooseFile(const std::wstring&, const std::wstring&, std::wstring& path) override {
        if (chosenFile.empty()) return false;
        path = chosenFile;
        return true;
    }
    void Resized() override { ++resized; }
    // Delivers the messages posted to the scene itself.
    void Pump() {
        while (!selfPosts.empty()) {
            const TMsg m = selfPosts.front();
            selfPosts.pop_front();
            if (scene) scene->HandleMessage(m.msg, m.w, m.l);
        }
    }
    int FormPosts(unsigned msg, std::uintptr_t w) const {
        int n = 0;
        for (const TMsg& m : formPosts) n += m.msg == msg && m.w == w;
        return n;
    }
};

// Gives every diagram control a recording site.
class TTestHost : public TDiagramHost {
public:
    void PlaceDiagram(TatDiagramEx& control) override {
        auto site = std::make_unique<TRecordingSite>();
        site->scene = &control;
        sites.push_back(site.get());
        control.SetSite(std::move(site));
    }
    std::vector<TRecordingSite*> sites;
};

struct TTestModel {
    TTestHost host;
    TDatabaseModelEx model{&host};
    TatDiagramEx& Diagram(int i) { return *model.Designer(i); }
    TRecordingSite& Site(int i) { return *host.sites[std::size_t(i)]; }
};

// An object editor that answers as told and records what it was asked.
class TFakeEditor : public TObjectEditor {
public:
    bool answer = true;
    std::function<void(TlmDBObject*)> change;
    std::vector<TlmDBObject*> edited;
    bool EditObj(TlmDBObject* obj, TDatabaseModelEx*, TObject*) override {
        edited.push_back(obj);
        if (answer && change) change(obj);
        return answer;
    }
};

// Installs an editor for a test's scope.
class TEditorScope {
public:
    explicit TEditorScope(TObjectEditor* e) : FOld(ObjectEditor()) { SetObjectEditor(e); }
    ~TEditorScope() { SetObjectEditor(FOld); }

private:
    TObjectEditor* FOld;
};

} // namespace qv
