#include "docmng/DocIndex.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "foundation/ConnInfoText.h"
#include "foundation/FsPath.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/DamagedFile.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string IndexText(const pugi::xml_document& doc) {
    std::ostringstream os;
    doc.save(os, "  ", pugi::format_default, pugi::encoding_utf8);
    return os.str();
}

} // namespace

std::wstring Attr(pugi::xml_node n, const char* name) { return DecodeUtf8(n.attribute(name).as_string()); }

void SetAttr(pugi::xml_node n, const char* name, const std::wstring& value) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(EncodeUtf8(value).c_str());
}

std::wstring ConnInfoWithoutSecrets(const std::wstring& connInfo) {
    const TConnInfo in = TConnInfo::Parse(connInfo);
    TConnInfo out;
    for (const auto& [key, value] : in.Pairs()) {
        const std::wstring k = AsciiLowerStr(key);
        if (k.find(L"pass") != std::wstring::npos || k.find(L"pwd") != std::wstring::npos ||
            k.find(L"secret") != std::wstring::npos || k.find(L"token") != std::wstring::npos || k == L"key")
            continue;
        out.Add(key, value);
    }
    return out.Text();
}

TDocIndex::TDocIndex(std::wstring fileName, std::wstring appName, std::unique_ptr<IIndexLock> lock)
    : fileName_(std::move(fileName)), appName_(std::move(appName)), xmlMutex_(std::move(lock)) {}

bool TDocIndex::Load() {
    xmlDocument_.reset();
    rootNode_ = {};
    loaded_.clear();
    std::error_code ec;
    const bool exists = fs::exists(FsPath(fileName_), ec);
    if (exists) {
        if (!LoadFileBytes(fileName_, loaded_)) return false; // unreadable now: leave it alone
        const pugi::xml_parse_result r = xmlDocument_.load_buffer(loaded_.data(), loaded_.size());
        pugi::xml_node apps = xmlDocument_.document_element();
        if (r && EqualAsciiText(DecodeUtf8(apps.name()), L"apps")) {
            for (pugi::xml_node app : apps.children("app"))
                if (EqualIdentText(Attr(app, "name"), appName_)) {
                    rootNode_ = app;
                    break;
                }
            if (!rootNode_) {
                rootNode_ = apps.append_child("app");
                SetAttr(rootNode_, "name", appName_);
                SetAttr(rootNode_, "savekind", L"1");
            }
            return true;
        }
        // Not an index: left as it is with a copy beside it, the user told once, and a new one
        // begun that replaces it only when a document's state changes. Without a copy nothing
        // is written over it.
        if (loaded_ != damaged_) {
            if (ReportDamagedFile(L"document index", fileName_, L"it is not a document index",
                                  L"A new index is begun; it replaces the file when a document's state changes.")
                    .empty())
                return false;
            damaged_ = loaded_;
        }
        xmlDocument_.reset();
    }
    pugi::xml_node decl = xmlDocument_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    rootNode_ = xmlDocument_.append_child("apps").append_child("app");
    SetAttr(rootNode_, "name", appName_);
    SetAttr(rootNode_, "savekind", L"1");
    if (exists) loaded_ = IndexText(xmlDocument_); // a new index over a damaged file: written on a change only
    return true;
}

bool TDocIndex::OpenIndex() {
    if (xmlOpenCnt_ > 0) {
        ++xmlOpenCnt_;
        return true;
    }
    if (!xmlMutex_ || !xmlMutex_->Acquire(5000)) return false;
    if (!Load()) {
        xmlDocument_.reset();
        rootNode_ = {};
        xmlMutex_->Release();
        return false;
    }
    xmlOpenCnt_ = 1;
    return true;
}

void TDocIndex::CloseIndex() {
    if (xmlOpenCnt_ <= 0 || --xmlOpenCnt_ > 0) return;
    const std::string text = IndexText(xmlDocument_);
    lastWrote_ = text != loaded_ && WriteUserFile(fileName_, text).empty();
    xmlDocument_.reset();
    rootNode_ = {};
    loaded_.clear();
    xmlMutex_->Release();
}

pugi::xml_node TDocIndex::FindDocNode(const std::wstring& docFile) const {
    pugi::xml_node found;
    for (pugi::xml_node d : rootNode_.children("document"))
        if (EqualIdentText(Attr(d, "file"), docFile)) found = d;
    return found;
}

void TDocIndex::RemoveDocNode(const std::wstring& docFile) {
    if (!OpenIndex()) return;
    for (pugi::xml_node d = rootNode_.last_child(); d;) {
        pugi::xml_node prev = d.previous_sibling();
        if (std::string_view(d.name()) == "document" && EqualIdentText(Attr(d, "file"), docFile))
            rootNode_.remove_child(d);
        d = prev;
    }
    CloseIndex();
}

} // namespace qv
