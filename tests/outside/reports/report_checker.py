#!/usr/bin/env python3
"""Checks the receipt and return report against a calculation of its own.

For every condition set of a table, the report library is run (through kvsr58s_run) over a
database built here from the demo seed, and every line, subtotal and total of the PDF (through
pdftotext), the HTML page and the spreadsheet (through openpyxl) is compared with what this
script computes straight from the database with exact decimals. A second database adds the
cases that break reports: a very long supplier name, markup in an item name, zero quantities,
an amount of 10^12, missing names, codes in mixed case, lines whose item or warehouse is not
on file, mixed units and 10,000 generated lines.

    report_checker.py --runner PATH/kvsr58s_run --seed PATH/demo_seed.sql [--keep DIR]
"""

import argparse
import datetime
import glob
import html.parser
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal

import openpyxl

PRINT_DATE = "20240630"

# Condition sets over the demo database: (name, conditions as kvsr58s_run takes them, SQL
# restriction over g header, h line, a supplier, b item, w warehouse).
DEMO_SETS = [
    ("everything", [], "1 = 1"),
    ("supplier range, mixed case", ["1=range:V0001:v0003"], "UPPER(g.TG005) BETWEEN 'V0001' AND 'V0003'"),
    ("supplier list", ["1=list:V0004,v0011"], "UPPER(g.TG005) IN ('V0004', 'V0011')"),
    ("category, method 1", ["3=list:10"], "b.MB005 = '10'"),
    ("category, method 3", ["2=choice:3:材质", "3=list:B,C"], "b.MB007 IN ('B', 'C')"),
    ("items", ["4=range:2010-0001:3010-0002"], "UPPER(h.TH004) BETWEEN '2010-0001' AND '3010-0002'"),
    ("receipts only", ["5=choice:1:进货"], "g.TG003 = '1'"),
    ("returns only", ["5=choice:2:退货"], "g.TG003 = '2'"),
    ("dates from", ["6=range:20240515:"], "g.TG004 >= '20240515'"),
    ("first quarter", ["6=range:20240101:20240331"], "g.TG004 BETWEEN '20240101' AND '20240331'"),
    ("currency USD", ["7=text:usd"], "UPPER(g.TG006) = 'USD'"),
    ("currency NTD", ["7=text:NTD"], "UPPER(g.TG006) = 'NTD'"),
    ("currency JPY", ["7=text:JPY"], "UPPER(g.TG006) = 'JPY'"),
    ("inventory items", ["10=text:Y"], "b.MB034 = 'Y'"),
    ("inventory warehouses", ["11=text:Y"], "w.MC003 = 'Y'"),
    ("supplier class", ["12=list:02"], "a.MA004 = '02'"),
    ("buyer", ["13=list:E0108"], "UPPER(g.TG008) = 'E0108'"),
    ("country", ["14=list:JP,US"], "a.MA005 IN ('JP', 'US')"),
    ("region", ["15=list:SC"], "a.MA006 = 'SC'"),
    ("engineering items", ["16=choice:1:1.工程品号"], "b.MB025 = '1'"),
    ("formal items", ["16=choice:2:2.正式品号"], "b.MB025 = '2'"),
    ("receipts in RMB", ["5=choice:1:进货", "7=text:RMB"], "g.TG003 = '1' AND UPPER(g.TG006) = 'RMB'"),
    ("page per supplier, no prices", ["8=text:Y", "9=text:N"], "1 = 1"),
]

EDGE_SETS = [
    ("edge: everything", [], "1 = 1"),
    ("edge: mixed-case supplier", ["1=list:v0001"], "UPPER(g.TG005) = 'V0001'"),
    ("edge: the long name and markup", ["1=list:V0100"], "UPPER(g.TG005) = 'V0100'"),
    ("edge: returns in USD", ["5=choice:2:退货", "7=text:USD"], "g.TG003 = '2' AND UPPER(g.TG006) = 'USD'"),
]

LONG_NAME = "上海浦东新区张江高科技园区集成电路设计与精密电子元器件进出口贸易有限责任公司第一分公司华东区域"


def edge_rows(db):
    """Adds the edge cases to a database built from the seed."""
    db.execute("INSERT INTO PURMA (MA001, MA002, MA003, MA004, MA005, MA006) VALUES"
               " ('V0100', ?, ?, '01', 'CN', 'EC')", (LONG_NAME[:60], LONG_NAME[:60]))
    db.execute("INSERT INTO INVMB (MB001, MB002, MB003, MB004, MB005, MB006, MB007, MB008, MB025)"
               " VALUES ('ZZ-0001', '<b>&\"''', NULL, 'PCS', '10', '101', 'A', 'X1', '2')")
    docs = [
        # (type, number, kind, date, supplier, currency, rate, buyer)
        ("3401", "249000001", "1", "20240620", "V0100", "RMB", "1", "E0105"),
        ("3401", "249000002", "1", "20240621", "v0001", "USD", "7.1", "E9999"),
        ("3501", "249000003", "2", "20240622", "V0001", "USD", "7.1", "E0105"),
        ("3401", "249000004", "1", "20240623", "V0100", "NTD", "0.22", "E0105"),
    ]
    for d in docs:
        db.execute("INSERT INTO PURTG VALUES (?, ?, ?, ?, ?, ?, ?, ?, '')", d)
    lines = [
        ("3401", "249000001", "0001", "ZZ-0001", "W01", 0, 12.5, 0),
        ("3401", "249000001", "0002", "ZZ-0001", "W01", 1000000, 1000000, 1000000000000),
        ("3401", "249000001", "0003", "NOPE-404", "W99", 3.25, 2, 6.5),
        ("3401", "249000001", "0004", "3010-0002", "W02", 14137952, 1000, 14137952000),
        ("3401", "249000002", "0001", "1010-0001", "W01", 1, 2.65, 2.65),
        ("3401", "249000002", "0002", "3010-0002", "W02", 2.5, 1.23456, 3.09),
        ("3501", "249000003", "0001", "1010-0001", "W01", 1, 1000000, 1000000),
        ("3401", "249000004", "0001", "1030-0001", "W01", 3, 489.8665, 1469.6),
    ]
    db.executemany("INSERT INTO PURTH VALUES (?, ?, ?, ?, ?, ?, ?, ?)", lines)
    # 10,000 generated lines: 2,500 documents of four lines in 2025, prices with four
    # decimals, currencies whose rates make halves.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)"
        " INSERT INTO PURTG SELECT '3402', printf('25%07d', i),"
        " CASE WHEN i % 10 = 0 THEN '2' ELSE '1' END, printf('2025%02d%02d', 1 + i % 12, 1 + i % 28),"
        " CASE WHEN i % 7 = 0 THEN printf('v%04d', 1 + i % 11) ELSE printf('V%04d', 1 + i % 11) END,"
        " CASE i % 4 WHEN 0 THEN 'USD' WHEN 1 THEN 'RMB' WHEN 2 THEN 'EUR' ELSE 'HKD' END,"
        " CASE i % 4 WHEN 0 THEN 7.1 WHEN 1 THEN 1.0 WHEN 2 THEN 7.7 ELSE 0.91 END,"
        " 'E0105', '' FROM n")
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500),"
        " k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 4)"
        " INSERT INTO PURTH SELECT '3402', printf('25%07d', i), printf('%04d', j),"
        " CASE j WHEN 1 THEN '1010-0001' WHEN 2 THEN '3010-0002' WHEN 3 THEN '2010-0002'"
        " ELSE '4010-0001' END, 'W01', (i * 7 + j) % 500 + 1, ((i * 31 + j * 17) % 99991) / 100.0,"
        " ROUND(((i * 7 + j) % 500 + 1) * (((i * 31 + j * 17) % 99991) / 100.0), 2)"
        " FROM n, k")


# ---- the independent calculation -------------------------------------------------------------

def dec(text):
    return Decimal(text) if text not in (None, "") else Decimal(0)


def q(value, places):
    return value.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)


def money(value, places):
    text = f"{q(value, places):,.{places}f}"
    return "0" + text[2:] if text.startswith("-0") and Decimal(text.replace(",", "")) == 0 else text


def qty_text(value):
    text = f"{value.normalize():,f}"
    return "0" if text in ("-0", "0") else text


def expected_report(db, where):
    local_cur, local_places = "RMB", 2
    row = db.execute("SELECT UPPER(MF001), MF004 FROM CMSMF WHERE MF005 = 1 ORDER BY MF001").fetchone()
    if row:
        local_cur, local_places = row[0], int(row[1])
    rows = db.execute(
        "SELECT UPPER(g.TG005), COALESCE(a.MA001, g.TG005), g.TG001 || '-' || g.TG002, h.TH003,"
        " g.TG003, UPPER(g.TG006), CAST(g.TG007 AS TEXT), CAST(h.TH006 AS TEXT),"
        " CAST(h.TH007 AS TEXT), CAST(h.TH008 AS TEXT), f.MF003, f.MF004, COALESCE(b.MB004, ''),"
        " g.TG004"
        " FROM PURTH h JOIN PURTG g ON g.TG001 = h.TH001 AND g.TG002 = h.TH002"
        " LEFT JOIN PURMA a ON a.MA001 = g.TG005 LEFT JOIN INVMB b ON b.MB001 = h.TH004"
        " LEFT JOIN CMSMC w ON w.MC001 = h.TH005 LEFT JOIN CMSMF f ON f.MF001 = g.TG006"
        " WHERE " + where + " ORDER BY UPPER(g.TG005), g.TG004, g.TG001, g.TG002, h.TH003").fetchall()
    groups = []
    total = new_totals()
    for (key, code, doc, seq, kind, cur, rate, qty, price, amount, pdec, adec, unit, date) in rows:
        pdec = 4 if pdec is None else int(pdec)
        adec = 2 if adec is None else int(adec)
        sign = -1 if kind == "2" else 1
        line = {
            "doc": doc, "seq": seq, "unit": unit, "cur": cur, "date": date,
            "qty": sign * dec(qty), "price": q(dec(price), pdec), "pdec": pdec, "adec": adec,
            "amount": q(sign * dec(amount), adec), "return": kind == "2",
        }
        line["local"] = q(line["amount"] * dec(rate), local_places)
        if not groups or groups[-1]["key"] != key:
            groups.append({"key": key, "code": code, "lines": [], "totals": new_totals(), "docs": set()})
        g = groups[-1]
        new_doc = doc not in g["docs"]
        g["docs"].add(doc)
        for t in (g["totals"], total):
            add_line(t, line, new_doc)
        g["lines"].append(line)
    return {"groups": groups, "total": total, "local_cur": local_cur, "local_places": local_places}


def new_totals():
    return {"qty": {}, "amount": {}, "adec": {}, "local": Decimal(0), "lines": 0, "receipts": 0, "returns": 0}


def add_line(t, line, new_doc):
    t["qty"][line["unit"]] = t["qty"].get(line["unit"], Decimal(0)) + line["qty"]
    t["amount"][line["cur"]] = t["amount"].get(line["cur"], Decimal(0)) + line["amount"]
    t["adec"][line["cur"]] = line["adec"]
    t["local"] += line["local"]
    t["lines"] += 1
    if new_doc:
        t["returns" if line["return"] else "receipts"] += 1


def label(what, t):
    return f"{what}（进货单 {t['receipts']} 张，退货单 {t['returns']} 张，共 {t['lines']} 行）"


def totals_rows(t, prices, places):
    """The rows of a totals block as the report shows them: [qty, unit, currency, amount, local]."""
    qtys = list(t["qty"].items())
    amounts = list(t["amount"].items()) if prices else []
    rows = []
    for i in range(max(len(qtys), len(amounts), 1)):
        qty, unit = (qty_text(qtys[i][1]), qtys[i][0]) if i < len(qtys) else ("", "")
        cur, amount = ((amounts[i][0], money(amounts[i][1], t["adec"][amounts[i][0]]))
                       if i < len(amounts) else ("", ""))
        local = money(t["local"], places) if prices and i == 0 else ""
        rows.append([qty, unit, cur, amount, local])
    return rows


def line_cells(line, prices, places):
    cells = [qty_text(line["qty"]), line["unit"], line["cur"]]
    if prices:
        cells += [money(line["price"], line["pdec"]), money(line["amount"], line["adec"]),
                  money(line["local"], places)]
    return cells


# ---- reading what the library produced --------------------------------------------------------

class Table(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.row = {"class": dict(attrs).get("class", ""), "cells": []}
        elif tag in ("td", "th") and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.row is not None and self.cell is not None:
            self.row["cells"].append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


class Checker:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
            if len(self.failures) < 60:
                print("  FAIL:", what)

    def check_html(self, name, exp, page, prices):
        t = Table()
        t.feed(page)
        lines = [r["cells"] for r in t.rows if r["cells"] and re.fullmatch(r"3[45]0\d-\d{9}", r["cells"][1])]
        want = [l for g in exp["groups"] for l in g["lines"]]
        self.expect(len(lines) == len(want), f"{name}: HTML has {len(lines)} lines, expected {len(want)}")
        for got, l in zip(lines, want):
            cells = line_cells(l, prices, exp["local_places"])
            shown = [got[8], got[9], got[10]] + (got[11:14] if prices else [])
            self.expect(got[1] == l["doc"] and got[2] == l["seq"] and shown == cells,
                        f"{name}: HTML line {l['doc']} {l['seq']}: {shown} != {cells}")
        blocks = self.html_blocks(t.rows, "subtotal")
        self.expect(len(blocks) == len(exp["groups"]), f"{name}: HTML has {len(blocks)} subtotals")
        for got, g in zip(blocks, exp["groups"]):
            self.compare_block(name, "HTML subtotal " + g["code"], got, g["totals"], "供应商小计", prices, exp)
        totals = self.html_blocks(t.rows, "total")
        self.expect(len(totals) == 1, f"{name}: HTML has {len(totals)} totals")
        if totals:
            self.compare_block(name, "HTML total", totals[0], exp["total"], "总计", prices, exp)
        self.expect("…" not in page, f"{name}: HTML cuts a text")

    @staticmethod
    def html_blocks(rows, cls):
        blocks = []
        for r in rows:
            if r["class"] != cls:
                continue
            cells = r["cells"]
            if len(cells) and "（进货单" in cells[0]:
                blocks.append({"label": cells[0], "rows": [cells[1:]]})
            elif blocks:
                blocks[-1]["rows"].append(cells)
        return [{"label": b["label"], "rows": [Checker.block_row(c) for c in b["rows"]]} for b in blocks]

    @staticmethod
    def block_row(cells):
        # From the quantity: qty, unit, currency, [price, amount, local], buyer.
        if len(cells) >= 7:
            return [cells[0], cells[1], cells[2], cells[4], cells[5]]
        return [cells[0], cells[1], "", "", ""]

    def compare_block(self, name, what, got, t, title, prices, exp):
        want = totals_rows(t, prices, exp["local_places"])
        if not prices:
            want = [[r[0], r[1], "", "", ""] for r in want]
        self.expect(got["label"] == label(title, t), f"{name}: {what} label {got['label']!r} != {label(title, t)!r}")
        self.expect(got["rows"] == want, f"{name}: {what} {got['rows']} != {want}")

    def check_pdf(self, name, exp, text, prices):
        rows = [l for l in text.splitlines() if re.search(r"\b3[45]0\d-\d{9}\s+\d{4}\b", l)]
        want = [l for g in exp["groups"] for l in g["lines"]]
        self.expect(len(rows) == len(want), f"{name}: PDF has {len(rows)} lines, expected {len(want)}")
        for got, l in zip(rows, want):
            cells = [re.escape(c) for c in line_cells(l, prices, exp["local_places"]) if c]
            pattern = re.escape(l["doc"]) + r"\s+" + re.escape(l["seq"]) + r"\b.*\s" + r"\s+".join(cells) + r"(\s|$)"
            self.expect(re.search(pattern, got), f"{name}: PDF line {l['doc']} {l['seq']} reads {got.strip()!r}, expected {cells}")
        # Every subtotal and the total: the label, then its rows of figures.
        lines = text.splitlines()
        starts = [i for i, l in enumerate(lines) if "供应商小计（" in l]
        self.expect(len(starts) == len(exp["groups"]), f"{name}: PDF has {len(starts)} subtotals")
        for i, g in zip(starts, exp["groups"]):
            self.pdf_block(name, "PDF subtotal " + g["code"], lines, i, g["totals"], "供应商小计", prices, exp)
        ends = [i for i, l in enumerate(lines) if "总计（" in l]
        self.expect(len(ends) == 1, f"{name}: PDF has {len(ends)} totals")
        if ends:
            self.pdf_block(name, "PDF total", lines, ends[0], exp["total"], "总计", prices, exp)
        self.expect(not re.search(r"[0-9,.]…|…[0-9]", text), f"{name}: PDF cuts a number")
        self.expect(not re.search(r"\d\.(\s|$)", text.replace("。", "")), f"{name}: PDF shows a trailing dot")

    def pdf_block(self, name, what, lines, i, t, title, prices, exp):
        self.expect(label(title, t) in lines[i], f"{name}: {what} label in {lines[i].strip()!r}")
        rows = totals_rows(t, prices, exp["local_places"])
        for k, r in enumerate(rows):
            figures = [c for c in (r if prices else r[:2]) if c]
            line = lines[i + k] if i + k < len(lines) else ""
            pattern = r"\s+".join(re.escape(c) for c in figures) + r"(\s|$)"
            self.expect(re.search(pattern, line), f"{name}: {what} row {k} reads {line.strip()!r}, expected {figures}")

    def check_xlsx(self, name, exp, path, prices):
        ws = openpyxl.load_workbook(path).active
        self.expect(ws.freeze_panes is not None, f"{name}: XLSX without frozen title rows")
        rows = [r for r in ws.iter_rows() if isinstance(r[1].value, str) and re.fullmatch(r"3[45]0\d-\d{9}", r[1].value)]
        want = [l for g in exp["groups"] for l in g["lines"]]
        self.expect(len(rows) == len(want), f"{name}: XLSX has {len(rows)} lines, expected {len(want)}")
        local_sum = Decimal(0)
        for r, l in zip(rows, want):
            date = r[0].value
            self.expect(isinstance(date, datetime.datetime) and date.strftime("%Y%m%d") == l["date"],
                        f"{name}: XLSX date of {l['doc']} is {date!r}")
            self.expect(self.figure(r[8], None) == l["qty"], f"{name}: XLSX quantity of {l['doc']} {l['seq']}")
            if prices:
                for cell, value, places in ((r[11], l["price"], l["pdec"]), (r[12], l["amount"], l["adec"]),
                                            (r[13], l["local"], exp["local_places"])):
                    self.expect(self.figure(cell, places) == value and self.places(cell) == places,
                                f"{name}: XLSX {cell.coordinate} {cell.value} ({cell.number_format}) != {value}")
                local_sum += self.figure(r[13], exp["local_places"])
        if prices:
            # The spreadsheet's lines add up to the printed total.
            self.expect(local_sum == exp["total"]["local"], f"{name}: XLSX lines sum to {local_sum}")
            totals = [r for r in ws.iter_rows() if isinstance(r[0].value, str) and r[0].value.startswith("总计（")]
            self.expect(len(totals) == 1 and self.figure(totals[0][13], exp["local_places"]) == exp["total"]["local"],
                        f"{name}: XLSX total")

    @staticmethod
    def figure(cell, places):
        if not isinstance(cell.value, (int, float)):
            return None
        # A number cell holds the nearest double: its shortest text is the decimal written.
        value = Decimal(repr(float(cell.value)))
        return q(value, places) if places is not None else value

    @staticmethod
    def places(cell):
        fmt = cell.number_format
        return len(fmt.split(".")[1]) if "." in fmt else 0


def run_set(args, workdir, db_path, db, checker, index, name, conds, where, pdf=True):
    job = f"2024063{index:07d}"
    env = dict(os.environ, ZRV_DEMO_DB=db_path, ZRV_REPORT_DIR=os.path.join(workdir, "reports"),
               TZ="Asia/Shanghai", HOME=workdir)
    result = subprocess.run([args.runner, job] + conds + [f"20=text:{PRINT_DATE}"],
                            env=env, capture_output=True, text=True)
    checker.expect(result.returncode == 0, f"{name}: the library failed: {result.stderr.strip()}")
    if result.returncode != 0:
        return
    # The job's folder is named after it with a random part.
    folders = glob.glob(os.path.join(workdir, "reports", job + "-*"))
    checker.expect(len(folders) == 1, f"{name}: {len(folders)} folders for job {job}")
    if len(folders) != 1:
        return
    base = os.path.join(folders[0], f"KVSR58{job}{job[:8]}0001")
    prices = "9=text:N" not in conds
    exp = expected_report(db, where)
    with open(base + ".html", encoding="utf-8") as f:
        checker.check_html(name, exp, f.read(), prices)
    text = subprocess.run(["pdftotext", "-layout", base + ".pdf", "-"], capture_output=True, text=True).stdout
    checker.check_pdf(name, exp, text, prices)
    checker.check_xlsx(name, exp, base + ".xlsx", prices)
    groups = [g["key"] for g in exp["groups"]]
    checker.expect(len(groups) == len(set(groups)), f"{name}: a supplier in several groups")
    print(f"{name}: {sum(len(g['lines']) for g in exp['groups'])} lines, {len(groups)} suppliers")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runner", required=True)
    p.add_argument("--seed", required=True)
    p.add_argument("--keep", help="keep the databases and reports in this folder")
    p.add_argument("--only", help="run only the sets whose name contains this")
    args = p.parse_args()
    workdir = args.keep or tempfile.mkdtemp(prefix="kvsr58s_checker_")
    os.makedirs(workdir, exist_ok=True)
    checker = Checker()
    try:
        with open(args.seed, encoding="utf-8") as f:
            seed = f.read()
        index = 0
        for db_name, sets, extra in (("demo.db", DEMO_SETS, None), ("edge.db", EDGE_SETS, edge_rows)):
            path = os.path.join(workdir, db_name)
            if os.path.exists(path):
                os.remove(path)
            db = sqlite3.connect(path)
            db.executescript(seed)
            if extra:
                extra(db)
            db.commit()
            for name, conds, where in sets:
                index += 1
                if args.only and args.only not in name:
                    continue
                run_set(args, workdir, path, db, checker, index, name, conds, where)
            db.close()
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)
    if checker.failures:
        print(f"{len(checker.failures)} differences")
        return 1
    print("every figure agrees")
    return 0


if __name__ == "__main__":
    sys.exit(main())
