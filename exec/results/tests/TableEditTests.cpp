// The grid's editing rules over a real store: the editor's key filter, paste plans and their
// roll-back, validated changes with undo, Set to NULL, deleting rows and undoing it, and the
// edit list following the store when an added row goes.
#include "exec/results/TableEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/MySysUtils.h"

namespace qv {

namespace {

// ID int not null, NAME text nullable, CODE text not null; rows (1, a, A), (2, b, B), (3, c, C).
struct TEditFixture {
    TTableData tbl{nullptr};
    TEditList edits;
    TEditFixture() {
        auto col = [](const wchar_t* name, TRawStorage st, bool nullable) {
            TDescRec d;
            d.colName = name;
            d.rawStorage = st;
            d.isNull = nullable;
            d.colLen = 20;
            return d;
        };
        tbl.cols = {col(L"ID", rsINT32, false), col(L"NAME", rsWCHAR, true), col(L"CODE", rsWCHAR, false)};
        for (int i = 0; i < 3; ++i) {
            // A raw row begins with its own four-byte id, which is its index in the store. For i =
            // 1 that is id 1, followed by the cells 2, "b" and "B".
            TRawData r(4);
            std::memcpy(r.data(), &i, 4);
            const int32_t id = i + 1;
            const char16_t name[] = {char16_t(u'a' + i)}, code[] = {char16_t(u'A' + i)};
            // Cells carry no column number, so they must be appended in the order of tbl.cols.
            // Lengths are in bytes: 4 for the int32, 2 for one UTF-16 character.
            RawAppendCell(r, &id, 4);
            RawAppendCell(r, name, 2);
            RawAppendCell(r, code, 2);
            tbl.NewRaw(0) = r;
            // rows maps display positions to raw ids. The two agree at first and drift apart once
            // rows are deleted or restored.
            tbl.rows.push_back(i);
        }
    }
    // The grid's cells as text, rows joined by "|", cells by ",", NULL as "~".
    std::wstring Grid() {
        std::wstring s;
        for (int r = 0; r < tbl.RowsCnt(); ++r) {
            if (r) s += L"|";
            for (int c = 0; c < tbl.ColsCnt(); ++c)
                s += (c ? L"," : L"") + (tbl.CellIsNull(c, r) ? std::wstring(L"~") : tbl.GetCell(c, r));
        }
        return s;
    }
};

} // namespace

TEST(TableEdit, KeyFilterTakesTheCharactersOfTheColumnKind) {
    struct Case {
        TRawStorage st;
        const wchar_t* allowed;
        const wchar_t* refused;
    };
    // With ',' as the last argument, a decimal column takes both '.' and ',', while a double
    // column takes '.' and refuses ','.
    const Case cases[] = {
        {rsUINT32, L"0123456789", L"-+a."}, {rsINT16, L"+-09", L"e.x"},
        {rsDECIMALSTR, L"+-09.,", L"eE"},   {rsDOUBLE, L"+-.09Ee", L",x"},
        {rsBITSTR, L"01", L"2a"},           {rsBINARY, L"09AFafXx", L"gG-"},
        {rsGUID, L"-09AFaf{}", L"gx"},      {rsWCHAR, L"a-Z{ 9", L""},
        {rsINT64, L"\b\x01", L""}, // Backspace and control keys always edit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.st));
        for (const wchar_t* p = c.allowed; *p; ++p) EXPECT_TRUE(EditorCharAllowed(c.st, *p, L',')) << char(*p);
        for (const wchar_t* p = c.refused; *p; ++p) EXPECT_FALSE(EditorCharAllowed(c.st, *p, L',')) << char(*p);
    }
    for (unsigned vk : {0x0Du, 0x1Bu, 0x26u, 0x28u, 0x72u}) EXPECT_TRUE(EditorKeyGoesToPane(vk)) << vk;
    for (unsigned vk : {0x25u, 0x27u, 0x71u, 0x41u}) EXPECT_FALSE(EditorKeyGoesToPane(vk)) << vk;
}

TEST(TableEdit, PasteTextBecomesOverwriteAppendOrFill) {
    // Two rows of three fields. A selection of just that size is overwritten, and one of another
    // size makes the rows append.
    const std::wstring block = L"1\tx\tX\r\n2\ty\tY";
    struct Case {
        const char* name;
        std::wstring text;
        bool header;
        std::vector<TRect> sel;
        TPasteKind kind;
        size_t rows;
    };
    // Rectangles are left, top, right, bottom. The first case has its corners reversed, yet its
    // target must come out ordered as {1, 1, 3, 2}. The case with a header selects the same 3 by 2
    // block and still appends: the header line is dropped from the rows, so the first field is "1"
    // and not "ID".
    const Case cases[] = {
        {"block on an equal block", block, false, {{3, 2, 1, 1}}, TPasteKind::pkOverwrite, 2},
        {"block on one cell", block, false, {{1, 1, 1, 1}}, TPasteKind::pkAppend, 2},
        {"block with a final line break", block + L"\r\n", false, {{1, 1, 3, 2}}, TPasteKind::pkOverwrite, 2},
        {"rows with their header", L"ID\tNAME\tCODE\r\n" + block, true, {{1, 1, 3, 2}}, TPasteKind::pkAppend, 2},
        {"one value", L"v", false, {{1, 1, 1, 1}, {2, 3, 3, 3}}, TPasteKind::pkFill, 1},
        {"a header alone", L"ID\tNAME\r\n", true, {{1, 1, 1, 1}}, TPasteKind::pkNothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPastePlan p = PlanPaste(c.text, c.header, c.sel);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.rows.size(), c.rows);
        if (c.kind == TPasteKind::pkOverwrite) {
            EXPECT_EQ(p.target, (TRect{1, 1, 3, 2}));
            EXPECT_EQ(p.rows[1], (std::vector<std::wstring>{L"2", L"y", L"Y"}));
        }
        if (c.kind == TPasteKind::pkAppend) EXPECT_EQ(p.rows[0][0], L"1");
    }
}

TEST(TableEdit, PasteOverwritesAppendsFillsAndEmptyFieldsFollowNullability) {
    TEditFixture f;
    std::vector<TRect> sel = {{1, 1, 3, 2}};
    TPoint bad{};
    std::wstring err;
    // Both rows contain an empty field. In NAME, which is nullable, it becomes NULL; in CODE,
    // which is not, it becomes an empty text.
    ASSERT_TRUE(ApplyPaste(f.tbl, f.edits, PlanPaste(L"7\t\tX\r\n8\tq\t", false, sel), sel, &bad, &err))
        << EncodeUtf8(err);
    EXPECT_EQ(f.Grid(), L"7,~,X|8,q,|3,c,C");
    // One entry per cell written: two rows of three columns.
    EXPECT_EQ(f.edits.size(), 6u);
    // One selected cell does not match three fields, so the row is appended. It fills from ID
    // onwards although the selected cell lies in NAME.
    sel = {{2, 3, 2, 3}};
    ASSERT_TRUE(ApplyPaste(f.tbl, f.edits, PlanPaste(L"9\tn\tN", false, sel), sel, &bad, &err));
    EXPECT_EQ(f.Grid(), L"7,~,X|8,q,|3,c,C|9,n,N");
    EXPECT_EQ(f.tbl.RowsAdded(), 1);
    // A single value goes into every cell of both rectangles: NAME in rows 1, 2 and 4. Row 3 lies
    // in neither and keeps "c".
    sel = {{2, 1, 2, 2}, {2, 4, 2, 4}};
    ASSERT_TRUE(ApplyPaste(f.tbl, f.edits, PlanPaste(L"z", false, sel), sel, &bad, &err));
    EXPECT_EQ(f.Grid(), L"7,z,X|8,z,|3,c,C|9,z,N");
}

TEST(TableEdit, ARefusedValueRollsThePasteBackWhole) {
    TEditFixture f;
    std::vector<TRect> sel = {{1, 3, 1, 3}};
    TPoint bad{};
    std::wstring err;
    // The second new row's ID is no number: both new rows and every entry go again.
    EXPECT_FALSE(ApplyPaste(f.tbl, f.edits, PlanPaste(L"4\td\tD\r\nxx\te\tE", false, sel), sel, &bad, &err));
    // The position is a column and a grid row counted from 1. Three rows exist, so the pasted ones
    // would be rows 4 and 5, and "xx" belongs to row 5.
    EXPECT_EQ(bad, (TPoint{1, 5}));
    // rfind from position 0 tests the start of the message alone; what follows the line break is
    // left open.
    EXPECT_EQ(err.rfind(L"Cannot assign value \"xx\" to column \"ID\"\n", 0), 0u) << EncodeUtf8(err);
    EXPECT_EQ(f.Grid(), L"1,a,A|2,b,B|3,c,C");
    EXPECT_EQ(f.tbl.RowsAdded(), 0);
    EXPECT_TRUE(f.edits.empty());
    // A failed paste must also end the store's update state, not just restore the rows.
    EXPECT_FALSE(f.tbl.InUpdate());
}

TEST(TableEdit, CheckedChangeUndoesAndMarksItsCellOnly) {
    TEditFixture f;
    std::wstring err;
    // ID is an integer column, so "abc" is refused before an entry is recorded; otherwise undo
    // would have a change to revert that never took place.
    EXPECT_FALSE(SetCellChecked(f.tbl, f.edits, 1, 2, TVariant(L"abc"), &err));
    EXPECT_TRUE(f.edits.empty());
    EXPECT_FALSE(SetCellChecked(f.tbl, f.edits, 3, 2, TVariant(), &err)); // CODE is not null
    EXPECT_NE(err.find(L"CODE"), std::wstring::npos);
    ASSERT_TRUE(SetCellChecked(f.tbl, f.edits, 2, 2, TVariant(L"bee"), &err));
    EXPECT_TRUE(IsCellModified(f.tbl, f.edits, 2, 2));
    EXPECT_FALSE(IsCellModified(f.tbl, f.edits, 1, 2));
    EXPECT_FALSE(IsCellModified(f.tbl, f.edits, 2, 1));
    EXPECT_FALSE(IsCellModified(f.tbl, f.edits, 0, 2)); // the row numbers
    EXPECT_FALSE(IsCellModified(f.tbl, f.edits, 2, 0)); // the header
    TUndoResult u = UndoLast(f.tbl, f.edits);
    EXPECT_TRUE(u.done);
    EXPECT_EQ(u.col, 2);
    EXPECT_EQ(u.row, 2);
    EXPECT_EQ(f.Grid(), L"1,a,A|2,b,B|3,c,C");
    // With the list empty, undo reports that nothing was done.
    EXPECT_FALSE(UndoLast(f.tbl, f.edits).done);
}

TEST(TableEdit, SetNullSkipsColumnsWithoutNullAndSaysSo) {
    TEditFixture f;
    bool skipped = false;
    std::wstring err;
    // The first rectangle covers ID and NAME in rows 1 and 2. ID cannot be NULL, so it keeps its
    // values and sets the flag, but the call still succeeds and clears NAME.
    ASSERT_TRUE(SetNullCells(f.tbl, f.edits, {{1, 1, 2, 2}, {2, 3, 2, 3}}, &skipped, &err));
    EXPECT_TRUE(skipped);
    EXPECT_EQ(f.Grid(), L"1,~,A|2,~,B|3,~,C");
    // The flag is still true from the call before, so this also shows that it is written afresh
    // when nothing is skipped.
    ASSERT_TRUE(SetNullCells(f.tbl, f.edits, {{2, 1, 2, 1}}, &skipped, &err));
    EXPECT_FALSE(skipped);
}

TEST(TableEdit, UndoOfDeletedRowsBringsEachBackAtTheEnd) {
    TEditFixture f;
    DeleteEditRows(f.tbl, f.edits, {1, 2, 3, 1}); // rows 1 and 2, normalised
    EXPECT_EQ(f.Grid(), L"3,c,C");
    // Grid row 1 is now the former row 3, which nobody edited. The mark must follow the stored row
    // and not the position.
    EXPECT_TRUE(IsCellModified(f.tbl, f.edits, 1, 1) == false);
    // One undo restores one row, not the whole deletion. Row 1 returns first, and at the end of
    // the grid, hence position 2.
    TUndoResult u = UndoLast(f.tbl, f.edits);
    EXPECT_TRUE(u.done && u.refresh);
    EXPECT_EQ(f.Grid(), L"3,c,C|1,a,A");
    EXPECT_EQ(u.row, 2);
    UndoLast(f.tbl, f.edits);
    EXPECT_EQ(f.Grid(), L"3,c,C|1,a,A|2,b,B");
    EXPECT_TRUE(f.edits.empty());
}

TEST(TableEdit, UndoGoesOnAfterAnAddedRowIsDeleted) {
    TEditFixture f;
    std::wstring err;
    AddEditRow(f.tbl, f.edits); // raw id 3
    AddEditRow(f.tbl, f.edits); // raw id 4
    // The later row is changed first, so the entries of the two added rows are interleaved: add 3,
    // add 4, change 4, change 3. Deleting raw id 3 must therefore take out the first and the last
    // entry.
    ASSERT_TRUE(SetCellChecked(f.tbl, f.edits, 1, 5, TVariant(L"5"), &err)) << EncodeUtf8(err);
    ASSERT_TRUE(SetCellChecked(f.tbl, f.edits, 1, 4, TVariant(L"4"), &err));
    EXPECT_TRUE(IsCellModified(f.tbl, f.edits, 3, 5)); // an added row is modified throughout
    DeleteEditRows(f.tbl, f.edits, {1, 4, 1, 4});      // the first added row goes for good
    EXPECT_EQ(f.Grid(), L"1,a,A|2,b,B|3,c,C|5,~,~");
    // RawIdOfRow counts from 0, unlike the grid coordinates, so 3 is the fourth row. Its raw id
    // fell from 4 to 3 when the row before it left the store, and its entries must be renumbered
    // with it, or undo would address the wrong row.
    EXPECT_EQ(f.tbl.RawIdOfRow(3), 3);
    ASSERT_EQ(f.edits.size(), 2u); // the second row's addition and change, now under raw id 3
    EXPECT_EQ(f.edits[0]->rowId, 3);
    EXPECT_TRUE(IsCellModified(f.tbl, f.edits, 1, 4));
    TUndoResult u = UndoLast(f.tbl, f.edits);
    EXPECT_TRUE(u.done);
    // The change is undone but the addition is not. A fresh row holds NULL in all three columns,
    // even in ID and CODE, which are not nullable.
    EXPECT_EQ(f.Grid(), L"1,a,A|2,b,B|3,c,C|~,~,~");
    u = UndoLast(f.tbl, f.edits);
    EXPECT_TRUE(u.done && u.refresh);
    EXPECT_EQ(f.Grid(), L"1,a,A|2,b,B|3,c,C");
    EXPECT_TRUE(f.edits.empty());
    EXPECT_EQ(f.tbl.RowsAdded(), 0);
}

} // namespace qv
