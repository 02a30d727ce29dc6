#!/usr/bin/python3
# Reads a workbook with openpyxl, independently of the writer, and prints what the tests
# compare, one fact a line, tab-separated:
#   sheet NAME | freeze REF | filter REF | cond RANGE FORMULA FILL | merge RANGE | height ROW H
#   cell REF TYPE VALUE NUMFMT BOLD SIZE FILL BORDERS QUOTE HALIGN
# Texts have backslash, tab, CR and LF escaped; an absent value is "-".
import sys
import openpyxl


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def rgb(c):
    if c is None or c.type != "rgb" or c.rgb is None:
        return "-"
    return str(c.rgb)[-6:]


def fill(f):
    if f is None or f.fill_type != "solid":
        return "-"
    return rgb(f.fgColor)


def side(s):
    return "-" if s is None or s.style is None else s.style + ":" + rgb(s.color)


def main(path):
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        out.append("sheet\t" + esc(ws.title))
        out.append("freeze\t" + (ws.freeze_panes or "-"))
        out.append("filter\t" + (ws.auto_filter.ref or "-"))
        for cf in ws.conditional_formatting:
            for rule in cf.rules:
                f = "-"
                if rule.dxf is not None and rule.dxf.fill is not None:
                    f = rgb(rule.dxf.fill.bgColor) if rgb(rule.dxf.fill.bgColor) != "-" else rgb(rule.dxf.fill.fgColor)
                out.append("cond\t%s\t%s\t%s" % (str(cf.sqref), ";".join(rule.formula or []), f))
        for m in ws.merged_cells.ranges:
            out.append("merge\t" + str(m))
        for r, d in sorted(ws.row_dimensions.items()):
            if d.height is not None:
                out.append("height\t%d\t%g" % (r, d.height))
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                v = c.value
                if v is None:
                    vs = "-"
                elif isinstance(v, bool):
                    vs = "TRUE" if v else "FALSE"
                elif isinstance(v, (int, float)):
                    vs = repr(float(v))
                elif hasattr(v, "isoformat"):
                    vs = v.isoformat()
                else:
                    vs = esc(str(v))
                b = c.border
                borders = ",".join(side(s) for s in (b.left, b.top, b.bottom, b.right))
                out.append("\t".join([
                    "cell", c.coordinate, c.data_type, vs, esc(c.number_format or "-"),
                    "1" if c.font is not None and c.font.b else "0",
                    "%g" % (c.font.sz or 0) if c.font is not None else "0",
                    fill(c.fill), borders, "1" if c.quotePrefix else "0",
                    c.alignment.horizontal or "-"]))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
