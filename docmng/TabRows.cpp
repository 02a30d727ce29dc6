/*
 * Works out the texts, order and commands of the rows in a document list. Refresh fills rows_ with
 * the host's 1-based positions, Sort reorders them by cell text, and HeaderClick lets the click
 * cycle choose between the two. selected_ is an index into rows_, so whatever reorders rows_ has
 * to find the selected position again. Document turns a row back into the host's document, while
 * CloseTabDocument works on one document without touching the rows.
 */
#include "docmng/TabRows.h"

#include <algorithm>

#include "foundation/MySysUtils.h"

namespace qv {

std::wstring DocFolderPart(const std::wstring& path) {
    const size_t at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring TabNameText(IDocItem& doc) {
    std::wstring name = doc.Name();
    return name.empty() ? doc.Caption() : name;
}

std::wstring TabPathText(IDocItem& doc) {
    const std::wstring file = doc.FileName();
    return IsNewFile(file) ? std::wstring() : DocFolderPart(file);
}

std::wstring TabLinesText(const std::wstring& editorText) {
    constexpr size_t kLimit = 200;
    std::wstring text;
    // Gathering stops once text passes 200 characters, so a huge script is not walked to its end,
    // while the final cut still sees that there was more.
    for (size_t at = 0; at <= editorText.size() && text.size() <= kLimit;) {
        size_t end = editorText.find_first_of(L"\r\n", at);
        if (end == std::wstring::npos) end = editorText.size();
        std::wstring line = CompactedBlanks(editorText.substr(at, end - at));
        if (!line.empty() && line != L" ") text += line + L" ";
        if (end >= editorText.size()) break;
        // A CR LF pair is one break: in "a\r\nb" end is 1 and the next line starts at 3. A lone CR
        // or LF moves on by 1.
        at = end + (editorText.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    }
    CompactBlanks(text, int(kLimit), true);
    return text;
}

bool TListSort::Click(int clicked) {
    if (clicked != column) {
        column = clicked, descending = false;
        return false;
    }
    if (!descending) {
        descending = true;
        return false;
    }
    column = -1, descending = false;
    return true;
}

TTabRows::TTabRows(IDocHost& host, TCellText cellText, TCompare compare)
    : host_(host), cellText_(std::move(cellText)), compare_(std::move(compare)) {}

void TTabRows::Refresh() {
    const int keep = selected_ >= 0 ? rows_[size_t(selected_)] : -1;
    const int n = host_.Count();
    rows_.clear();
    for (int i = 1; i <= n; ++i) rows_.push_back(i);
    // Cleared before Sort, which would otherwise index the new, perhaps shorter rows_ with the old
    // selection. keep is -1 without a selection and then matches no position, as these start at 1.
    selected_ = -1;
    if (sort_.column >= 0) Sort();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == keep) selected_ = int(i);
}

bool TTabRows::CountChanged() {
    if (int(rows_.size()) == host_.Count()) return false;
    Refresh();
    return true;
}

void TTabRows::Sort() {
    if (sort_.column < 0 || !cellText_) return;
    const int keep = selected_ >= 0 ? rows_[size_t(selected_)] : -1;
    std::vector<std::pair<std::wstring, int>> keyed;
    for (int p : rows_) keyed.emplace_back(cellText_(p, sort_.column), p);
    // Stable, so rows with equal texts keep the order they had, in a descending sort too: sorting
    // by path after name leaves the names ordered within each folder.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const int c = compare_ ? compare_(a.first, b.first) : a.first.compare(b.first);
        return sort_.descending ? c > 0 : c < 0;
    });
    selected_ = -1;
    for (size_t i = 0; i < keyed.size(); ++i) {
        rows_[i] = keyed[i].second;
        if (rows_[i] == keep) selected_ = int(i);
    }
}

void TTabRows::HeaderClick(int column) {
    if (sort_.Click(column))
        Refresh();
    else
        Sort();
}

TDocItemPtr TTabRows::Document(int row) const {
    if (row < 0) row = selected_;
    if (row < 0 || size_t(row) >= rows_.size()) return nullptr;
    const int p = rows_[size_t(row)];
    // The host is asked again because tabs may have closed since the last Refresh: position 3 with
    // a count of 2 gives nullptr.
    if (p <= 0 || host_.Count() < p) return nullptr;
    return host_.Get(p);
}

TTabCommands TabCommands(const TDocItemPtr& doc) {
    TTabCommands c;
    if (!doc) return c;
    c.activate = c.revisions = c.close = c.execHist = true;
    c.save = !doc->Saved();
    return c;
}

std::wstring CloseQuestion(IDocItem& doc) {
    return L"Document " + doc.Name() + L" is not saved.\r\nDo you want to save it before closing?";
}

bool CloseTabDocument(IDocItem& doc, const std::function<TCloseAnswer(const std::wstring&)>& ask) {
    if (!doc.Saved()) {
        const TCloseAnswer a = ask(CloseQuestion(doc));
        if (a == caCancel) return false;
        // caNo passes both tests and goes on to Close without saving.
        if (a == caYes) {
            doc.Save();
            // A save the user cancelled (its Save As) leaves the text unsaved: keep it open.
            if (!doc.Saved()) return false;
        }
    }
    doc.Close();
    return true;
}

} // namespace qv
