#!/usr/bin/env python3
"""The reference for the direct query: the same receipt and return lines, read from the same
demo database, laid out by reportlab as a paginated PDF table (A4 landscape, the column titles at the head of
every page, a heading row and a subtotal row per supplier, the CJK font embedded).

    reportlab_table.py DATABASE OUTPUT.pdf

Prints one JSON object: the seconds spent reading the lines ("database"), building the table
("table") and laying it out and writing the PDF ("layout_and_pdf"), and the line and page counts.
"""
import json
import sqlite3
import sys
import time

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4, landscape
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import SimpleDocTemplate, Table, TableStyle

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"

QUERY = """
SELECT g.TG005, COALESCE(a.MA002, ''), g.TG004, g.TG001, g.TG002, h.TH003, g.TG003,
       h.TH004, COALESCE(b.MB002, ''), COALESCE(b.MB003, ''), COALESCE(w.MC002, h.TH005),
       h.TH006, COALESCE(b.MB004, ''), g.TG006, h.TH007, h.TH008, h.TH008 * g.TG007,
       COALESCE(k.MK002, g.TG008)
FROM PURTH h JOIN PURTG g ON g.TG001 = h.TH001 AND g.TG002 = h.TH002
LEFT JOIN PURMA a ON a.MA001 = g.TG005
LEFT JOIN INVMB b ON b.MB001 = h.TH004
LEFT JOIN CMSMC w ON w.MC001 = h.TH005
LEFT JOIN CMSMK k ON k.MK001 = g.TG008
WHERE g.TG004 BETWEEN '20250101' AND '20251231'
ORDER BY UPPER(g.TG005), g.TG004, g.TG001, g.TG002, h.TH003
"""

TITLES = ["日期", "单号", "序号", "进/退", "品号", "品名", "规格", "仓库", "数量", "单位", "币种",
          "单价", "金额", "本币金额", "采购人员"]
WEIGHTS = [9, 11, 4.2, 4.2, 8.5, 10, 11, 7, 7, 4, 4, 7, 8.5, 8.5, 6.5]


def number(value, decimals):
    return f"{value:,.{decimals}f}"


def main():
    database, output = sys.argv[1], sys.argv[2]
    pdfmetrics.registerFont(TTFont("WQY", FONT_FILE, subfontIndex=0))

    start = time.perf_counter()
    with sqlite3.connect(database) as db:
        rows = db.execute(QUERY).fetchall()
    read = time.perf_counter()

    # Long tables are laid out in blocks: reportlab measures what remains of a table each time
    # it splits one at a page's foot, so one table of 10,000 rows costs time in the square of its
    # length. The column titles are drawn at the head of every page; the column widths are fixed,
    # so the blocks line up as one table.
    page = landscape(A4)
    width = page[0] - 20 * mm
    total = sum(WEIGHTS)
    widths = [width * w / total for w in WEIGHTS]
    base = [
        ("FONT", (0, 0), (-1, -1), "WQY", 8),
        ("LINEBELOW", (0, 0), (-1, -1), 0.25, colors.Color(0.78, 0.78, 0.78)),
        ("ALIGN", (8, 0), (8, -1), "RIGHT"),
        ("ALIGN", (11, 0), (13, -1), "RIGHT"),
    ]
    line_style = TableStyle(base)
    group_style = TableStyle([("FONT", (0, 0), (-1, -1), "WQY", 8)])
    subtotal_style = TableStyle(base + [("SPAN", (0, 0), (7, 0)),
                                        ("LINEABOVE", (0, 0), (-1, 0), 0.5, colors.black)])
    titles = Table([TITLES], colWidths=widths)
    titles.setStyle(TableStyle([
        ("FONT", (0, 0), (-1, -1), "WQY", 8),
        ("BACKGROUND", (0, 0), (-1, 0), colors.Color(0.91, 0.91, 0.91)),
        ("ALIGN", (8, 0), (8, -1), "RIGHT"), ("ALIGN", (11, 0), (13, -1), "RIGHT")]))
    titles_height = titles.wrap(width, page[1])[1]

    story, block = [], []

    def flush():
        if block:
            t = Table(list(block), colWidths=widths)
            t.setStyle(line_style)
            story.append(t)
            block.clear()

    def close_group(quantity, amount):
        flush()
        t = Table([["供应商小计", "", "", "", "", "", "", "", number(quantity, 0), "", "", "", "",
                    number(amount, 2), ""]], colWidths=widths)
        t.setStyle(subtotal_style)
        story.append(t)

    supplier = None
    quantity = amount = 0.0
    for r in rows:
        if r[0] != supplier:
            if supplier is not None:
                close_group(quantity, amount)
            supplier, quantity, amount = r[0], 0.0, 0.0
            t = Table([[f"供应商：{r[0]}  {r[1]}"]], colWidths=[width])
            t.setStyle(group_style)
            story.append(t)
        is_return = r[6] == "2"
        sign = -1 if is_return else 1
        quantity += sign * r[11]
        amount += sign * r[16]
        block.append([r[2], f"{r[3]}-{r[4]}", r[5], "退货" if is_return else "进货", r[7], r[8],
                      r[9], r[10], number(sign * r[11], 0), r[12], r[13], number(r[14], 4),
                      number(sign * r[15], 2), number(sign * r[16], 2), r[17]])
        if len(block) == 50:
            flush()
    if supplier is not None:
        close_group(quantity, amount)
    built = time.perf_counter()

    pages = []

    def head(canvas, doc):
        pages.append(1)
        titles.drawOn(canvas, doc.leftMargin, page[1] - doc.topMargin)

    doc = SimpleDocTemplate(output, pagesize=page, leftMargin=10 * mm, rightMargin=10 * mm,
                            topMargin=10 * mm + titles_height, bottomMargin=10 * mm,
                            title="进退货明细表(依供应商)")
    doc.build(story, onFirstPage=head, onLaterPages=head)
    done = time.perf_counter()

    print(json.dumps({"database": read - start, "table": built - read,
                      "layout_and_pdf": done - built, "lines": len(rows), "pages": len(pages)}))


if __name__ == "__main__":
    main()
