#!/usr/bin/env python3
"""Writes the spreadsheet import's test workbooks with openpyxl, an independent writer, into
the folder given (its one argument); prints "ok" when done.

kinds.xlsx   "Orders": titles, numbers, dates (with and without a time), times, numbers
             stored as text, CJK and emoji, Booleans, a blank row between data rows, a
             custom date format; "Empty": no cell; "One": a single cell; "Wide": 30 columns
             (to AD) from C3 on; 'O'Neil "Q1"': a name with quotes.
empty.xlsx   two sheets without a cell.
long.xlsx    "Long": a title and 349 rows of numbers; "After": one more sheet.
"""
import datetime
import os
import sys

from openpyxl import Workbook

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

wb = Workbook()
ws = wb.active
ws.title = "Orders"
ws.append(["Id", "Unit price (\u20ac)", "Ordered", "At", "Code", "Note", "\u0426\u0435\u043d\u0430", None, "!!!", "Flag",
           "Start", "Due"])
ws.append([1, 2.5, datetime.date(2024, 2, 29), datetime.datetime(2024, 3, 1, 13, 45, 30, 250000), "007",
           "\u65e5\u672c\u8a9e \U0001F600", 10, None, "x", True, datetime.time(8, 30), 45000])
ws.append([])
ws.append([2, 3, datetime.date(2024, 12, 31), datetime.datetime(2024, 12, 31, 0, 0), "0100", "plain", 11, None, 1.5,
           False, datetime.time(17, 5, 9), 45001])
ws["L2"].number_format = "dd.mm.yyyy"
ws["L4"].number_format = "dd.mm.yyyy"

wb.create_sheet("Empty")
one = wb.create_sheet("One")
one["A1"] = "only"

wide = wb.create_sheet("Wide")
for c in range(30):
    wide.cell(row=3, column=3 + c, value="c%d" % (c + 1))
    wide.cell(row=4, column=3 + c, value=c + 1)

q = wb.create_sheet('O\'Neil "Q1"')
q.append(["Name", "Qty"])
q.append(["a", 1])

wb.save(os.path.join(out, "kinds.xlsx"))

empty = Workbook()
empty.create_sheet("Second")
empty.save(os.path.join(out, "empty.xlsx"))

long_book = Workbook()
long_book.active.title = "Long"
long_book.active.append(["n"])
for i in range(2, 351):
    long_book.active.append([i])
long_book.create_sheet("After")["A1"] = "x"
long_book.save(os.path.join(out, "long.xlsx"))
print("ok")
