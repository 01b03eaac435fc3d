#!/usr/bin/env python3
"""The reference for the direct query: the same receipt and return lines, read from the same
demo database, laid out by reportlab as the report lays them out: A4 landscape, the company, the
title, the print date and "page n of N" at the head of every page, the conditions on the first,
the column titles on every page, a heading row per supplier (again, marked as continued, at the
top of a page the supplier runs on to), a subtotal row per supplier, the grand total, and the
footer lines at the foot of every page, at the report's font size.

    reportlab_table.py DATABASE OUTPUT.pdf [FURNITURE.json]

FURNITURE.json gives what the report shows around the table: {"company", "title", "printDate",
"conditions": [[label, value], ...], "footer": [line, ...], "pixels": the table's font size in
pixels at 96 dpi}. Without it, a plain heading and no conditions.

Prints one JSON object: the seconds of CPU the interpreter's start and imports took ("startup
cpu"), the seconds spent reading the lines ("database"), building the table ("table") and
laying it out and writing the PDF ("layout_and_pdf"), and the line and page counts.
"""
import time

STARTUP = time.process_time()

import json  # noqa: E402
import sqlite3  # noqa: E402
import sys  # noqa: E402

from reportlab.lib import colors  # noqa: E402
from reportlab.lib.pagesizes import A4, landscape  # noqa: E402
from reportlab.lib.units import mm  # noqa: E402
from reportlab.pdfbase import pdfmetrics  # noqa: E402
from reportlab.pdfbase.ttfonts import TTFont  # noqa: E402
from reportlab.pdfgen import canvas  # noqa: E402
from reportlab.platypus import (BaseDocTemplate, Flowable, Frame, NextPageTemplate,  # noqa: E402
                                PageTemplate, Table, TableStyle)

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
FONT = "WQY"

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
PX = 0.75  # points in a pixel at 96 dpi


def number(value, decimals):
    return f"{value:,.{decimals}f}"


def totals_label(what, t):
    return f"{what}（进货单 {t['receipts']} 张，退货单 {t['returns']} 张，共 {t['lines']} 行）"


class Mark(Flowable):
    """Takes no room; notes, where it is drawn, which supplier runs on (None: none)."""

    def __init__(self, state, group):
        super().__init__()
        self.state, self.group = state, group

    def wrap(self, *args):
        return 0, 0

    def draw(self):
        self.state["open"] = self.group


class PagesCanvas(canvas.Canvas):
    """Keeps the pages until the end, to write "page n of N" on each."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.kept = []

    def showPage(self):
        self.kept.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        count = len(self.kept)
        for number_, state in enumerate(self.kept, 1):
            self.__dict__.update(state)
            self.page_number(number_, count)
            super().showPage()
        super().save()


def main():
    database, output = sys.argv[1], sys.argv[2]
    furniture = {"company": "", "title": "进退货明细表(依供应商)", "printDate": "", "conditions": [],
                 "footer": [], "pixels": 12}
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as f:
            furniture.update(json.load(f))
    pdfmetrics.registerFont(TTFont(FONT, FONT_FILE, subfontIndex=0))
    size = furniture["pixels"] * PX
    row = max(size * 1.2 + 4 * PX, 20 * PX)

    start = time.perf_counter()
    with sqlite3.connect(database) as db:
        rows = db.execute(QUERY).fetchall()
    read = time.perf_counter()

    page = landscape(A4)
    margin = 10 * mm
    width = page[0] - 2 * margin
    total = sum(WEIGHTS)
    widths = [width * w / total for w in WEIGHTS]
    pad = [("TOPPADDING", (0, 0), (-1, -1), 0), ("BOTTOMPADDING", (0, 0), (-1, -1), 0),
           ("VALIGN", (0, 0), (-1, -1), "MIDDLE")]
    base = pad + [
        ("FONT", (0, 0), (-1, -1), FONT, size),
        ("LINEBELOW", (0, 0), (-1, -1), 0.25, colors.Color(0.78, 0.78, 0.78)),
        ("ALIGN", (8, 0), (8, -1), "RIGHT"),
        ("ALIGN", (11, 0), (13, -1), "RIGHT"),
    ]
    line_style = TableStyle(base)
    return_style = TableStyle(base + [("TEXTCOLOR", (0, 0), (-1, -1), colors.Color(0.63, 0, 0))])
    group_style = TableStyle(pad + [("FONT", (0, 0), (-1, -1), FONT, size)])
    subtotal_style = TableStyle(base + [("SPAN", (0, 0), (7, 0)),
                                        ("LINEABOVE", (0, 0), (-1, 0), 0.5, colors.black)])

    # The page's furniture, in points from the top of the printable area.
    heading = 86 * PX
    titles_row = 24 * PX
    footer_height = (len(furniture["footer"]) * 17 + 8) * PX if furniture["footer"] else 0
    foot = 22 * PX + footer_height
    conditions = []
    colw, x, y, slot = (width - 8 * PX) / 3, 0, 4 * PX, 0
    cond_size = 12 * PX
    for label, value in furniture["conditions"]:
        text = f"{label}：{value}"
        if pdfmetrics.stringWidth(text, FONT, cond_size) <= colw - 8 * PX:
            conditions.append((slot * colw, y, text))
            slot += 1
            if slot == 3:
                slot, y = 0, y + 18 * PX
            continue
        if slot:
            slot, y = 0, y + 18 * PX
        conditions.append((0, y, text))
        y += 18 * PX
    if slot:
        y += 18 * PX
    conditions_height = y + 8 * PX
    state = {"open": None}

    def column_titles(c, top):
        c.setFillColor(colors.Color(0.91, 0.91, 0.91))
        c.rect(margin, top - titles_row, width, titles_row, stroke=0, fill=1)
        c.setFillColor(colors.black)
        c.setFont(FONT, size)
        x = margin
        for i, (t, w) in enumerate(zip(TITLES, widths)):
            if i in (8, 11, 12, 13):
                c.drawRightString(x + w - 3 * PX, top - titles_row / 2 - size / 3, t)
            else:
                c.drawString(x + 3 * PX, top - titles_row / 2 - size / 3, t)
            x += w
        c.line(margin, top, margin + width, top)
        c.line(margin, top - titles_row, margin + width, top - titles_row)

    def furniture_of(c, first):
        top = page[1] - margin
        c.saveState()
        c.setFont(FONT, 16 * PX)
        c.drawCentredString(page[0] / 2, top - 17 * PX, furniture["company"])
        c.setFont(FONT, 22 * PX)
        c.drawCentredString(page[0] / 2, top - 48 * PX, furniture["title"])
        c.setFont(FONT, 12 * PX)
        c.drawString(margin, top - 71 * PX, "打印日期：" + furniture["printDate"])
        c.line(margin, top - 80 * PX, margin + width, top - 80 * PX)
        c.line(margin, top - 82 * PX, margin + width, top - 82 * PX)
        y = top - heading
        if first:
            c.setFont(FONT, cond_size)
            for cx, cy, text in conditions:
                c.drawString(margin + 4 * PX + cx, y - cy - 13 * PX, text)
            y -= conditions_height
        column_titles(c, y)
        if not first and state["open"]:
            c.setFont(FONT, size)
            c.drawString(margin + 3 * PX, y - titles_row - row / 2 - size / 3,
                         f"供应商：{state['open'][0]}  {state['open'][1]}（续）")
        c.setFont(FONT, 11 * PX)
        fy = margin + 22 * PX + footer_height
        if furniture["footer"]:
            c.setStrokeColor(colors.Color(0.24, 0.24, 0.24))
            c.line(margin, fy - 3 * PX, margin + width, fy - 3 * PX)
            for i, text in enumerate(furniture["footer"]):
                c.drawString(margin + 3 * PX, fy - (6 + 17 * i + 12) * PX, text)
        c.restoreState()

    def page_number(self, n, count):
        self.setFont(FONT, 12 * PX)
        self.drawRightString(margin + width, page[1] - margin - 71 * PX, f"第 {n} 页，共 {count} 页")

    PagesCanvas.page_number = page_number

    # Long tables are laid out in blocks: reportlab measures what remains of a table each time
    # it splits one at a page's foot, so one table of 10,000 rows costs time in the square of its
    # length. The column widths are fixed, so the blocks line up as one table.
    story, block = [NextPageTemplate("later")], []
    block_returns = []

    def flush():
        if block:
            t = Table(list(block), colWidths=widths, rowHeights=row)
            style = [c for c in base]
            for i, r in enumerate(block_returns):
                if r:
                    style.append(("TEXTCOLOR", (0, i), (-1, i), colors.Color(0.63, 0, 0)))
            t.setStyle(TableStyle(style) if any(block_returns) else line_style)
            story.append(t)
            block.clear()
            block_returns.clear()

    def totals(what, t):
        flush()
        tt = Table([[totals_label(what, t), "", "", "", "", "", "", "", number(t["quantity"], 0),
                     "", "", "", number(t["amount"], 2), number(t["amount"], 2), ""]],
                   colWidths=widths, rowHeights=row)
        tt.setStyle(subtotal_style)
        story.append(tt)

    def counts():
        return {"receipts": 0, "returns": 0, "lines": 0, "quantity": 0.0, "amount": 0.0,
                "documents": set()}

    grand = counts()
    group, supplier = None, None
    for r in rows:
        if r[0] != supplier:
            if supplier is not None:
                totals("供应商小计", group)
                story.append(Mark(state, None))
            supplier, group = r[0], counts()
            t = Table([[f"供应商：{r[0]}  {r[1]}"]], colWidths=[width], rowHeights=row)
            t.setStyle(group_style)
            story.append(t)
            story.append(Mark(state, (r[0], r[1])))
        is_return = r[6] == "2"
        sign = -1 if is_return else 1
        for t in (group, grand):
            t["lines"] += 1
            t["quantity"] += sign * r[11]
            t["amount"] += sign * r[16]
            if (r[3], r[4]) not in t["documents"]:
                t["documents"].add((r[3], r[4]))
                t["returns" if is_return else "receipts"] += 1
        block.append([r[2], f"{r[3]}-{r[4]}", r[5], "退货" if is_return else "进货", r[7], r[8],
                      r[9], r[10], number(sign * r[11], 0), r[12], r[13], number(r[14], 4),
                      number(sign * r[15], 2), number(sign * r[16], 2), r[17]])
        block_returns.append(is_return)
        if len(block) == 50:
            flush()
    if supplier is not None:
        totals("供应商小计", group)
        story.append(Mark(state, None))
    totals("总计", grand)
    built = time.perf_counter()

    body_top = page[1] - margin - heading - titles_row
    first = Frame(margin, margin + foot, width, body_top - conditions_height - margin - foot,
                  leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)
    later = Frame(margin, margin + foot, width, body_top - row - margin - foot,
                  leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)
    doc = BaseDocTemplate(output, pagesize=page, title=furniture["title"],
                          leftMargin=margin, rightMargin=margin, topMargin=margin,
                          bottomMargin=margin)
    doc.addPageTemplates([
        PageTemplate("first", [first], onPage=lambda c, d: furniture_of(c, True)),
        PageTemplate("later", [later], onPage=lambda c, d: furniture_of(c, False))])
    doc.build(story, canvasmaker=PagesCanvas)
    done = time.perf_counter()

    print(json.dumps({"startup_cpu": STARTUP, "database": read - start, "table": built - read,
                      "layout_and_pdf": done - built, "lines": len(rows),
                      "pages": doc.page}))


if __name__ == "__main__":
    main()
