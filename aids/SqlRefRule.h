#pragma once
// The rule graph of one SQL reference: the syntax of a dialect as named rules, terminals,
// groups and repetition separators, compiled from our BNF sources (SqlRefBnf.cpp) and kept
// in ".bno" rule files. Matching editor tokens against it is SqlRefMatch; the panes that
// draw it live above. Texts are stored as UTF-8 in the rule file, at most 255 bytes each.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A rule file or BNF source that cannot be read or written; the message says why.
struct ESqlRefError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Node codes (the rule file stores them as one byte).
enum : int32_t {
    rcRule = 0,      // ordinary rule: its body is copied into each statement that uses it
    rcStatement = 1, // statement rule: a topic of the reference (also every recursive rule)
    rcCategory = 2,  // a rule whose body is a choice of rules
    rcRoot = 3,      // "_root_" in memory; stored as a category
    rcKeyword = 10,
    rcSymbol = 11,      // one character
    rcPlaceholder = 12, // user-supplied item or quoted literal
    rcSeparator = 13,   // separator of a repetition; empty for a plain one
    rcSequence = 20,
    rcOptional = 21,
    rcChoice = 22,
    rcRepeat = 23, // first child is the separator, the others the repeated part
};

class TRNGroup;
class TRules;
class TRNToken;
enum TDir : uint8_t { toLeft, toRight, toUp, toDown };

// The first four bytes of the 8-bit text, a-z upper-cased, first byte highest.
uint32_t TxtToKey(std::string_view s8) noexcept;
// The identifier characters of rule texts: letters, digits, # $ @ _ and code 128 up.
bool IsRefSymbolChar(wchar_t c) noexcept;

// What a syntax diagram or table of contents receives from Show: one node per call.
class TRefShowSink {
public:
    virtual ~TRefShowSink() = default;
    // Adds a node of the pane code under parent (nullptr: the sink's root); returns the new node.
    virtual void* Add(void* parent, int paneCode, const std::wstring& text, const class TRNode* data) = 0;
    // True when parent is a table-of-contents group (rules show as entries there, not references).
    virtual bool IsTocGroup(void* parent) const { return false; }
};

// The hash of a text upper-cased by AsciiUpper; never 0.
uint64_t RefTextHash(std::wstring_view s) noexcept;

// What can come first in a node, per direction: the texts (upper-cased) of terminals that can
// start it, whether a placeholder can, and whether it can match nothing. Made on first use by
// the matcher to skip alternatives the next token cannot start.
struct TRefFirst {
    std::vector<uint64_t> texts; // hashes of the upper-cased texts (RefTextHash), sorted
    bool placeholder = false;
    bool nullable = false;
    bool busy = false; // being made: a cycle reached it
};

class TRNode {
public:
    TRNode(int32_t code, std::string_view txt8);
    virtual ~TRNode() = default;
    TRNode(const TRNode&) = delete;
    TRNode& operator=(const TRNode&) = delete;

    int32_t code = 0;
    uint32_t key = 0;
    std::wstring txt;
    TRNGroup* parent = nullptr;
    const TRNode* src = nullptr;                 // the node copied; null for a master
    std::vector<std::unique_ptr<TRNode>> clones; // copies made of this master (owned)
    TRNode* cloneOf = nullptr;
    std::unique_ptr<TRefFirst> first[2]; // by direction (toLeft, toRight); see TRefFirst

    virtual bool IsGroup() const { return false; }
    virtual bool IsRule() const { return false; }
    // A deep copy with newParent: groups and code 0 rules copy their children, other rules stay shared.
    virtual TRNode* Clone(TRNGroup* newParent);
    virtual bool HasChild(const TRNode*) const { return false; }
    bool IsClone(const TRNode* rn) const;

    // Matching (SqlRefMatch.cpp): tkn is in-out; after is null to match this node from tkn on,
    // or the child (or this terminal) behind which the match goes on outward.
    virtual bool CheckToken(TRNToken*& tkn, TDir dir, const TRNode* after);
    bool CheckTokenStart(TRNToken* tkn, TDir dir);
    // The nodes that can come first (after null) or next behind after.
    virtual void GetNext(std::vector<const TRNode*>& rList, TDir dir, const TRNode* after) const;

    virtual void Show(TRefShowSink& sink, void* parNode) const;
    virtual void ShowRule(TRefShowSink& sink, void* parNode, TDir dir) const;
    virtual std::wstring ToString() const;
    // The title ":" then "\" and each category and statement name above.
    virtual void GetPath(std::wstring& str) const;

protected:
    virtual TRNode* MakeCopy() const;
    void CopyFieldsTo(TRNode& n, TRNGroup* newParent) const;
};

class TRNGroup : public TRNode {
public:
    using TRNode::TRNode;
    std::vector<TRNode*> kids; // never owned
    std::wstring bnfText;      // the source expression, only while compiling (shares identical groups)

    bool IsGroup() const override { return true; }
    TRNode* Clone(TRNGroup* newParent) override;
    bool HasChild(const TRNode* childNode) const override;
    bool CheckToken(TRNToken*& tkn, TDir dir, const TRNode* after) override;
    void GetNext(std::vector<const TRNode*>& rList, TDir dir, const TRNode* after) const override;
    void Show(TRefShowSink& sink, void* parNode) const override;
    void ShowRule(TRefShowSink& sink, void* parNode, TDir dir) const override;
    std::wstring ToString() const override;
    void GetPath(std::wstring& str) const override;
    void Add(TRNode* n) {
        n->parent = this;
        kids.push_back(n);
    }

protected:
    TRNode* MakeCopy() const override;
    bool CheckBody(TRNToken*& tkn, TDir dir, const TRNode* after);
    bool ContinueOutward(TRNToken*& tkn, TDir dir);
};

class TRule : public TRNGroup {
public:
    using TRNGroup::TRNGroup;
    ~TRule() override;
    TRNToken* tknLeft = nullptr; // owned chain: the tokens this statement was last shown for

    bool IsRule() const override { return true; }
    TRNode* Clone(TRNGroup* newParent) override;
    bool CheckToken(TRNToken*& tkn, TDir dir, const TRNode* after) override;
    void GetNext(std::vector<const TRNode*>& rList, TDir dir, const TRNode* after) const override;
    void Show(TRefShowSink& sink, void* parNode) const override;
    void ShowRule(TRefShowSink& sink, void* parNode, TDir dir) const override;
    std::wstring ToString() const override { return txt; }
    void GetPath(std::wstring& str) const override;
    // The body spells the rule's name (a function such as COUNT); with updateTxt the name takes
    // the body's spelling.
    bool IsFunctionRule(bool updateTxt);

protected:
    TRNode* MakeCopy() const override;
};

// Nodes sorted by key; a node of an equal key goes after the last of that key.
class TRuleNodeList {
public:
    std::vector<TRNode*> items;
    // Index of the first item with key in [lo, hi], else -1 with insertAt where it would go.
    int FindKey(uint32_t key, int lo, int hi, int& insertAt) const;
    TRNode* FindNode(const std::wstring& text) const; // exact text, through the key
    TRNode* FindTxt(const std::wstring& text) const;  // exact text, linear
    void InsertByKey(TRNode* n);
    int IndexOf(const TRNode* n) const;
    size_t size() const { return items.size(); }
};

// A list that owns its master nodes.
class TRNodeList : public TRuleNodeList {
public:
    TRNodeList() = default;
    ~TRNodeList();
    TRNodeList(const TRNodeList&) = delete;
    TRNodeList& operator=(const TRNodeList&) = delete;
    void Show(TRefShowSink& sink, void* parNode) const;
};

// One loaded reference: four lists (0 rules, 1 terminals, 2 groups, 3 separators) and its root.
class TRules {
public:
    TRules() = default;
    TRules(const TRules&) = delete;
    TRules& operator=(const TRules&) = delete;

    int version = 0; // index of the reference in the catalogue
    std::wstring title;
    TRNodeList list[4];
    TRule* root = nullptr;

    // Compiles BNF and rename text (line pairs). title is given to the root when set.
    static std::unique_ptr<TRules> CreateFromTXT(int index, const std::wstring& title, const std::wstring& bnf,
                                                 const std::wstring& rename);
    // stem + ".BNF", + ".BNF.CUSTOM" appended, rename text from stem + ".BNF.RENAME"; missing files are empty.
    static std::unique_ptr<TRules> CreateFromBNF(int index, const std::wstring& title, const std::wstring& stem);
    static std::unique_ptr<TRules> CreateFromFile(int index, const std::wstring& title, const std::wstring& fileName);

    void ParseBNF(const std::wstring& bnf, const std::wstring& rename); // SqlRefBnf.cpp
    // The ".bno" bytes; ESqlRefError when a text is over 255 bytes or an index over 65535.
    std::string SaveToBytes() const;
    void LoadFromBytes(const std::string& bytes);
    // Writes the whole file in one write only after every byte was made.
    void SaveToFile(const std::wstring& fileName) const;
    void AfterLoad();

    TRNode* GetByIdx(int idx) const;
    int GetItemBNOIndex(const TRNode* n) const;
    static bool SortRules(const TRNode* a, const TRNode* b);
};

// The rule file's text scrambling (its own inverse).
void ScrambleText(std::string& s, uint8_t key) noexcept;
constexpr uint8_t kBnoScrambleKey = 0xA7;

} // namespace qv
