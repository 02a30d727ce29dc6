// What a node of the object tree looks like: its picture, the mark over it and the style of its
// cells' texts (the window draws them, win/DbTreeImages).
#include "explorer/DbTree.h"

#include "assist/cache/AssistUnit.h"
#include "assist/list/AssistPan.h"
#include "foundation/TextRules.h"

namespace qv {

// Related kinds share one picture, so a materialized view keeps its own while roles and logins
// both draw as a user.
TDbTreeGlyph DbTreeKindGlyph(TObjType t) {
    switch (t) {
        case otDatabase:
            return dgDatabase;
        case otSchema:
            return dgSchema;
        case otRole:
        case otLogin:
            return dgUser;
        case otTable:
        case otJoinTbl:
            return dgTable;
        case otView:
            return dgView;
        case otMView:
            return dgMView;
        case otProc:
            return dgProc;
        case otFunc:
        case otTblFunc:
        case otBuiltFunc:
            return dgFunc;
        case otSynonym:
        case otSynPublic:
            return dgSynonym;
        case otSequence:
            return dgSequence;
        case otObjType:
        case otPackType:
        case otPackSubtype:
        case otPackRec:
            return dgType;
        case otPackage:
            return dgPackage;
        case otTrigger:
            return dgTrigger;
        default:
            // Data-type kinds have no case of their own: the range odtStr to odtLast draws as a
            // column, and whatever is left gets the neutral dgOther.
            return t >= odtStr && t <= odtLast ? dgColumn : dgOther;
    }
}

namespace {

TDbTreeGlyph TableObjectGlyph(TTblObjType t) {
    switch (t) {
        case totPrimaryKey:
        case totForeignKey:
        case totUniqueKey:
            return dgKey;
        case totIndex:
            return dgIndex;
        case totCheck:
            return dgCheck;
        case totDefault:
            return dgDefault;
        case totStatistic:
            return dgStatistic;
        case totTrigger:
            return dgTrigger;
        default:
            return dgOther;
    }
}

// NodeImage asks this of a node's owner to tell arguments from columns; otBuiltFunc is not
// included, so rows below one draw as columns.
bool IsRoutineKind(TObjType t) { return t == otProc || t == otFunc || t == otTblFunc; }

} // namespace

// Every node type but dbeObject is settled inside the switch and returns there; the code below it
// may therefore assume an object node. A node without data gets the default image.
TDbTreeImage TDbTreeModel::NodeImage(PVirtualNode node) const {
    TDbTreeImage im;
    const TDbTreeNode* d = NodeData(node);
    if (!d) return im;
    switch (d->nodeType) {
        case dbeFolder:
            // A same-name group borrows the picture of its first member, so two overloads of one
            // function show the function glyph with the group mark. The emptiness test has to come
            // before front().
            if (d->fldIdx == fldSameName && d->members && !d->members->empty() && d->members->front().obj) {
                im.kind = d->members->front().obj->OType();
                im.glyph = DbTreeKindGlyph(im.kind);
                im.mark = dmGroup;
            } else {
                im.glyph = dgFolder;
            }
            return im;
        case dbeTblObject:
            im.glyph = d->tblObj ? TableObjectGlyph(d->tblObj->OType()) : dgOther;
            return im;
        case dbeFile:
            im.glyph = dgFile;
            return im;
        case dbeConnection:
            im.glyph = dgConnection;
            return im;
        case dbeErrorObj:
            // The kind comes from the node's own type field, so an error node needs no cache
            // object to get its picture.
            im.kind = d->type;
            im.glyph = DbTreeKindGlyph(d->type);
            im.mark = dmError;
            return im;
        case dbeObject:
            break;
    }
    if (!d->obj) return im;
    im.kind = d->obj->OType();
    const bool dataKind = im.kind >= otLast && im.kind <= odtLast;
    if (!dataKind) {
        im.glyph = DbTreeKindGlyph(im.kind);
        // AddExObjects fills this map while loading, under the same 32-character form of obj_type;
        // both places must build the key alike or the lookup misses and exImage keeps its default.
        if (im.kind == otExObject && d->obj->raw) {
            const auto t = FExObjectTypes.find(Str16(d->obj->raw->obj_type, 32));
            if (t != FExObjectTypes.end()) im.exImage = t->second;
        }
        // Only these three statuses put a mark on the picture; CellStyle shows dssModifiedDB,
        // dssConflict and dssDelWS by text colour instead.
        switch (ScsStatus(node)) {
            case dssModified:
                im.mark = dmScsModified;
                break;
            case dssNew:
                im.mark = dmScsNew;
                break;
            case dssDelDB:
                im.mark = dmScsDelDB;
                break;
            default:
                break;
        }
        return im;
    }
    // A column or an argument: the data-type class, and for a table's column its key or index.
    if (im.kind == otLast) im.kind = d->obj->DType();
    const TDbTreeNode* owner = nullptr;
    // Climbs past folders to the nearest object, so an argument inside an overload folder still
    // finds its routine. For the result columns of a table function it stops at the return
    // argument, not at the function.
    for (PVirtualNode p = node->Parent(); p && !owner; p = p->Parent()) {
        const TDbTreeNode* pd = NodeData(p);
        if (pd && pd->nodeType == dbeObject && pd->obj) owner = pd;
    }
    const bool argument = owner && IsRoutineKind(owner->type);
    im.glyph = argument ? dgArgument : dgColumn;
    if (argument || !d->obj->raw) return im;
    const char key = AsciiUpper(d->obj->raw->col_key);
    // The first match wins, so a key outranks an index: a column with key 'U' and index 'I' is
    // marked dmUniqueKey.
    im.mark = key == 'P'                                  ? dmPrimaryKey
              : key == 'F' || key == 'R'                  ? dmForeignKey
              : key == 'U'                                ? dmUniqueKey
              : AsciiUpper(d->obj->raw->col_index) == 'I' ? dmIndex
                                                          : dmNone;
    return im;
}

TDbTreeCellStyle TDbTreeModel::CellStyle(PVirtualNode node, int column) const {
    // Red is in the low byte, as in a Windows COLORREF: 0x0000FF is full red and 0x000080 a dark
    // one.
    constexpr uint32_t kDarkGrey = 0x404040, kSilver = 0xC0C0C0, kBlack = 0, kMaroon = 0x000080, kRed = 0x0000FF;
    TDbTreeCellStyle st;
    const TDbTreeNode* d = NodeData(node);
    if (!d || (d->nodeType != dbeObject && d->nodeType != dbeErrorObj)) return st;
    const TDbTreeImage im = NodeImage(node);
    if (im.glyph == dgColumn || im.glyph == dgArgument) {
        const bool nullable = im.glyph == dgColumn && d->obj && d->obj->raw && d->obj->raw->col_isnull == 'Y';
        // A nullable column gets its kind's colour in column 0, dark grey in column 1, silver in
        // column 2 and black from column 3 on. Arguments are never silver, because nullable
        // requires dgColumn.
        st.color = column <= 0   ? KindColor(im.kind)
                   : column == 1 ? kDarkGrey
                   : column == 2 ? (nullable ? kSilver : kDarkGrey)
                                 : kBlack;
        return st;
    }
    st.color = KindColor(im.kind);
    if (d->nodeType != dbeObject) return st;
    // In a tree of several, each connection's own database and schema.
    const TConnState* cs = ConnStateOf(node);
    // Both branches are lvalues of the same type, so these references bind without copying a
    // string for each cell drawn.
    const std::wstring& curDb = cs ? cs->curDb : FCurDb;
    const std::wstring& curSchema = cs ? cs->curSchema : FCurSchema;
    // Runs after the kind colour is set, and so overrides it; a status not listed keeps the kind
    // colour.
    switch (ScsStatus(node)) {
        case dssModifiedDB:
        case dssConflict:
            st.color = kMaroon;
            break;
        case dssDelDB:
            st.color = kSilver;
            break;
        case dssDelWS:
            st.color = kRed;
            break;
        default:
            break;
    }
    if (d->type == otDatabase) {
        st.bold = !curDb.empty() && EqualIdentText(d->name, curDb);
    } else if (d->type == otSchema && !curSchema.empty() && EqualIdentText(d->name, curSchema)) {
        // Several databases can hold a schema of the same name, so the parent must be the current
        // database too: with A current, dbo under A is bold and dbo under B is not. With no parent
        // data, or directly under a connection, the name alone decides.
        const TDbTreeNode* pd = node->Parent() ? NodeData(node->Parent()) : nullptr;
        st.bold = !pd || pd->nodeType == dbeConnection || (pd->type == otDatabase && EqualIdentText(pd->name, curDb));
    }
    return st;
}

std::wstring TDbTreeModel::NodeHint(PVirtualNode node, int column) const {
    const TDbTreeNode* d = NodeData(node);
    if (!d) return {};
    if (column <= 0) {
        // An object's name cell yields an empty hint here; other nodes give their file or name.
        if (d->nodeType == dbeObject && d->obj) return {};
        return d->nodeType == dbeFile ? d->file : d->name;
    }
    // Column 3 of an object combines its comment with its extended properties, or an empty text
    // when it has none; all remaining cells fall through to CellText.
    if (column == 3 && d->nodeType == dbeObject && d->obj)
        return CommentHint(d->obj->GetComment(), d->obj->exProps ? d->obj->exProps->props : L"");
    return CellText(node, column);
}

} // namespace qv
