#!/usr/bin/env python3
"""One table of the benchmarks' figures against their goals, from the JSON files that
scripts/bench leaves (one <program>.json per benchmark program, and <program>.rc with its exit
code):

    bench_table.py RESULTS_FOLDER

Each row: the figure, its goal, what was measured, the reference measured in the same run where
the goal names one, their ratio (times are wall-clock, with the CPU time of the benchmark's
thread, or of the reference's child process, in brackets; goals are judged on the wall-clock
time unless they name CPU time, when the ratio is of the CPU times), and "pass", "miss", "info"
(a figure without a numeric goal) or
"error" (the program or the benchmark failed; the reason follows the table). Medians where the
benchmark was repeated. Exits 1 when any row is a miss or an error, else 0.
"""
import json
import os
import sys


class Results:
    def __init__(self, folder):
        self.folder = folder
        self.programs = {}
        self.errors = []

    def program(self, name):
        if name in self.programs:
            return self.programs[name]
        path = os.path.join(self.folder, name + ".json")
        runs, problem = [], None
        try:
            with open(path, encoding="utf-8") as f:
                runs = json.load(f).get("benchmarks", [])
        except (OSError, ValueError) as e:
            problem = f"{name}: no results ({e.__class__.__name__})"
        try:
            with open(os.path.join(self.folder, name + ".rc"), encoding="utf-8") as f:
                rc = f.read().strip()
            if rc != "0":
                problem = f"{name} exited with {rc} (see {name}.log)"
        except OSError:
            pass
        self.programs[name] = (runs, problem)
        return self.programs[name]

    def run(self, program, function, arg=None):
        """The median of the benchmark (or its only run), or raises LookupError with why."""
        runs, problem = self.program(program)
        chosen = None
        for r in runs:
            parts = r.get("run_name", r.get("name", "")).split("/")
            if parts[0] != function or (arg is not None and str(arg) not in parts[1:]):
                continue
            if r.get("error_occurred"):
                raise LookupError(f"{program} {function}: {r.get('error_message', 'failed')}")
            if r.get("run_type") == "aggregate":
                if r.get("aggregate_name") == "median":
                    chosen = r
            elif chosen is None or chosen.get("run_type") != "aggregate":
                chosen = r
        if chosen is None:
            raise LookupError(problem or f"{program}: no {function}{'/' + str(arg) if arg else ''}")
        return chosen


UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


class Ms(float):
    """Milliseconds of wall-clock time, with the benchmark thread's CPU time beside them: on a
    busy machine the first grows with the load and the waits (disk, sockets), the second hardly."""
    cpu = None


def ms(run):
    value = Ms(run["real_time"] * UNIT[run.get("time_unit", "ns")])
    # A time the benchmark measured itself (another process's work) has no CPU time of its own.
    if "manual_time" not in run.get("run_name", ""):
        value.cpu = run.get("cpu_time", 0) * UNIT[run.get("time_unit", "ns")]
    elif "child_cpu_ms" in run:
        value.cpu = run["child_cpu_ms"]
    return value


def show_time(value):
    if value is None:
        return ""
    if value < 1:
        text = f"{value * 1000:.3g} µs"
    elif value >= 1000:
        text = f"{value / 1000:.3g} s"
    else:
        text = f"{value:.3g} ms"
    if getattr(value, "cpu", None) is not None:
        text += f" (cpu {show_time(float(value.cpu))})"
    return text


def rows(res):
    """(figure, goal, measured text, reference text, ratio, status) in the issue's order."""
    out = []

    def add(figure, goal, compute):
        try:
            out.append((figure, goal) + compute())
        except LookupError as e:
            out.append((figure, goal, "", "", "", "error"))
            res.errors.append(f"{figure}: {e}")

    def at_most(value, limit, text=show_time, cpu=False):
        def compute():
            v = value()
            judged = v.cpu if cpu else v
            return text(v), "", "", "pass" if judged <= limit else "miss"
        return compute

    def against(measured, reference, limit, text=show_time, higher_is_better=False, cpu=False):
        def compute():
            m, r = measured(), reference()
            if cpu:
                m, r = Ms(m), Ms(r)
                m.cpu, r.cpu = measured().cpu, reference().cpu
                ratio = m.cpu / r.cpu if r.cpu else float("inf")
                return (text(m), text(r), f"{ratio:.2f}× cpu ({m / r:.2f}× wall)",
                        "pass" if ratio <= limit else "miss")
            ratio = m / r if r else float("inf")
            ok = ratio >= limit if higher_is_better else ratio <= limit
            return text(m), text(r), f"{ratio:.2f}×", "pass" if ok else "miss"
        return compute

    def info(text):
        return lambda: (text(), "", "", "info")

    g = res.run
    # 1. The report window.
    add("1 open report window (GetController, Open, shown)", "≤ 1.5× bare widgets",
        against(lambda: ms(g("bench_report_window", "BM_OpenReportWindow")),
                lambda: ms(g("bench_report_window", "BM_BareWidgetsReference")), 1.5))
    add("1 first open in a fresh shell (module loaded, Open, shown)", "≤ 40 ms",
        at_most(lambda: ms(g("bench_report_window", "BM_FirstOpenInFreshShell")), 40.0))
    add("1 process start → window shown, vs a minimal program showing the bare widgets",
        "≤ 1.6×",
        against(lambda: ms(g("bench_report_window", "BM_StartToWindowShown")),
                lambda: ms(g("bench_report_window", "BM_StartToBareWidgetsShown")), 1.6))
    add("1   its widgets (counted, built bare as reference)", "—",
        info(lambda: "{:.0f}: {}".format(
            g("bench_report_window", "BM_OpenReportWindow")["widgets"],
            g("bench_report_window", "BM_OpenReportWindow").get("label", ""))))
    # 2. Confirmation and the direct query.
    for where, limit, fn in (("in-process", 2.0, "BM_ConfirmInProcess"),
                             ("loopback socket", 5.0, "BM_ConfirmLoopback")):
        for kind in ("Single", "Repeating"):
            add(f"2 whole confirmation, {where} ({kind.lower()} job)", f"≤ {limit:g} ms",
                at_most(lambda fn=fn, kind=kind: ms(g("bench_confirmation", fn, kind)), limit))
    def reportlab_ms():
        r = g("bench_kvsr58s_report", "BM_ReportlabReference")
        value = ms(r)
        value.cpu = r["cpu_ms"]
        return value

    add("2 direct query, 10,000 lines → PDF + HTML", "≤ 0.4× reportlab, cpu",
        against(lambda: ms(g("bench_kvsr58s_report", "BM_DirectQueryToPdf", 10000)),
                reportlab_ms, 0.4, cpu=True))
    add("2   lines counted in the report (10,000 asked)", "—",
        info(lambda: "{:.0f}".format(
            g("bench_kvsr58s_report", "BM_DirectQueryToPdf", 10000)["lines"])))
    add("2   10× the lines: 100,000 (ref: 10,000)", "≤ 12× (linear 10×), cpu",
        against(lambda: ms(g("bench_kvsr58s_report", "BM_DirectQueryToPdf", 100000)),
                lambda: ms(g("bench_kvsr58s_report", "BM_DirectQueryToPdf", 10000)), 12.0,
                cpu=True))

    def shares():
        r = g("bench_kvsr58s_report", "BM_DirectQueryShares")
        parts = [("database", "share_database"), ("html", "share_html"),
                 ("pdf layout", "share_pdf_layout"), ("pdf drawing", "share_pdf_drawing"),
                 ("pdf finish", "share_pdf_finishing")]
        return (f"{show_time(ms(r))}: " + ", ".join(f"{n} {100 * r[k]:.0f}%" for n, k in parts)
                + f" ({r.get('pages', 0):.0f} pages)")
    add("2   direct query's shares (parts timed)", "reported", info(shares))

    def reportlab():
        r = g("bench_kvsr58s_report", "BM_ReportlabReference")
        return (f"cpu {show_time(r['cpu_ms'])}; db read {show_time(r['database_ms'])}, table"
                f" {show_time(r['table_ms'])}, layout+pdf {show_time(r['layout_and_pdf_ms'])}"
                f" ({r['pages']:.0f} pages, {r['lines']:.0f} lines)")
    add("2   reportlab reference's parts", "reported", info(reportlab))
    # 3. Code pages and language files.
    add("3 GB→Big5 of the report window (all pages)", "≤ 10 ms",
        at_most(lambda: ms(g("bench_convert_form", "BM_ConvertReportWindow")), 10.0))
    add("3   GB→Big5 of a 200-component form", "— (≈15 ms before)",
        info(lambda: show_time(ms(g("bench_convert_form", "BM_ConvertForm200")))))
    add("3 language files applied to the report window", "≤ 5 ms",
        at_most(lambda: ms(g("bench_language_files", "BM_ApplyLanguageFilesToReportWindow")),
                5.0))
    # 4. Schemes.
    add("4 scheme save+list+restore, report window's fields, in-process", "≤ 10 ms",
        at_most(lambda: ms(g("bench_schemes", "BM_SchemeInProcessReportWindow")), 10.0))
    for stored in (1, 101):
        add(f"4   20 synthetic conditions, {stored:,} stored scheme{'s' if stored > 1 else ''}",
            "≤ 10 ms", at_most(lambda stored=stored: ms(
                g("bench_schemes", "BM_SchemeInProcess", stored)), 10.0))
    add("4   20 synthetic conditions, 1,001 stored schemes", "≤ 1 ms cpu",
        at_most(lambda: ms(g("bench_schemes", "BM_SchemeInProcess", 1001)), 1.0, cpu=True))
    add("4   10× the schemes: 1,001 (ref: 101)", "≤ 2× cpu",
        against(lambda: ms(g("bench_schemes", "BM_SchemeInProcess", 1001)),
                lambda: ms(g("bench_schemes", "BM_SchemeInProcess", 101)), 2.0, cpu=True))
    add("4   the same, 1 stored, over a loopback socket", "—",
        info(lambda: show_time(ms(g("bench_schemes", "BM_SchemeLoopback")))))
    # 5. Memory.
    mib = lambda v: f"{v:.1f} MiB"
    add("5 resident memory an open report window adds", "≤ 15 MiB",
        at_most(lambda: g("bench_report_window", "BM_ReportWindowMemory")["added_mib"], 15.0,
                mib))
    add("5   of which private (anonymous) memory", "—",
        info(lambda: mib(g("bench_report_window", "BM_ReportWindowMemory")["added_anon_mib"])))
    def by_mapping():
        r = g("bench_report_window", "BM_ReportWindowMemory")
        kinds = [("own libraries", "own"), ("Qt", "qt"), ("other libraries", "libs"),
                 ("fonts", "fonts"), ("heap and anonymous", "heap"), ("shared memory", "shm"),
                 ("other", "other")]
        return ", ".join(f"{n} {r.get(f'added_{k}_mib', 0):.1f}" for n, k in kinds) + " MiB"
    add("5   the same by mapping (/proc/self/smaps)", "reported", info(by_mapping))
    add("5 growth over ten more opens and closes", "none (≤ 1 MiB)",
        at_most(lambda: g("bench_report_window", "BM_ReportWindowMemory")["growth_after_10_mib"],
                1.0, mib))
    add("5   the same with Qt's pixmap cache (bounded) emptied", "none (≤ 1 MiB)",
        at_most(lambda: g("bench_report_window", "BM_ReportWindowMemory")
                ["growth_after_10_without_pixmap_cache_mib"], 1.0, mib))
    # 6. The job runner.
    per_s = lambda v: f"{v:.0f} /s"
    add("6 queued jobs completed, fake server library", "—",
        info(lambda: per_s(g("bench_job_runner", "BM_QueuedJobsCompleted")["jobs_per_second"])))
    add("6 queued jobs completed, report library on demo data", "—",
        info(lambda: per_s(g("bench_job_runner", "BM_QueuedJobsCompletedWithTheReportLibrary")
                           ["jobs_per_second"])))
    add("6 scheduler tick, 10,000 repeating jobs stored", "< 1 ms",
        at_most(lambda: ms(g("bench_job_runner", "BM_SchedulerTickWith10000RepeatingJobs")),
                1.0))
    add("6 runner start → first tick done, 100,000 stored jobs", "≤ 1 s",
        at_most(lambda: ms(g("bench_job_runner", "BM_RunnerStartWithStoredJobs", 100000)),
                1000.0))
    add("6   the same with 10,000 stored (a tick takes up 5,000)", "≤ 1.5× (bounded)",
        against(lambda: ms(g("bench_job_runner", "BM_RunnerStartWithStoredJobs", 100000)),
                lambda: ms(g("bench_job_runner", "BM_RunnerStartWithStoredJobs", 10000)), 1.5))
    add("6   the rest taken up by the ticks after: 95,000 (ref: 5,000)", "≤ 24× (linear 19×)",
        against(lambda: Ms(g("bench_job_runner", "BM_RunnerStartWithStoredJobs", 100000)
                           ["rest_taken_up_ms"]),
                lambda: Ms(g("bench_job_runner", "BM_RunnerStartWithStoredJobs", 10000)
                           ["rest_taken_up_ms"]), 24.0))
    # 7. Growth that should be linear.
    for fn, what in (("BM_AddListRowAscii", "ASCII"), ("BM_AddListRowChinese", "Chinese")):
        add(f"7 selection panel, 500 {what} rows one by one (ref: 100)", "≤ 7.5× (linear 5×)",
            against(lambda fn=fn: ms(g("bench_select_panel", fn, 500)),
                    lambda fn=fn: ms(g("bench_select_panel", fn, 100)), 7.5))
    add("7 GetPower in-process (ref: loopback socket)", "≤ 1× socket",
        against(lambda: ms(g("bench_request_roundtrip", "BM_InProcess", "GetPower")),
                lambda: ms(g("bench_request_roundtrip", "BM_Loopback", "GetPower")), 1.0))
    add("7   Request in-process / loopback socket", "—",
        info(lambda: show_time(ms(g("bench_request_roundtrip", "BM_InProcess", "Request")))
             + " / " + show_time(ms(g("bench_request_roundtrip", "BM_Loopback", "Request")))))
    mbs = lambda v: f"{v / 1e6:.1f} MB/s"
    add("7 XML text of 500 elements loaded (ref: 5 elements)", "≥ 1× the small text's rate",
        against(lambda: g("bench_profiles", "BM_LoadXmlTextWithHeader", 500)["bytes_per_second"],
                lambda: g("bench_profiles", "BM_LoadXmlTextWithHeader", 5)["bytes_per_second"],
                1.0, mbs, higher_is_better=True))
    return out


def main():
    res = Results(sys.argv[1])
    table = [("figure", "goal", "measured", "reference", "ratio", "result")] + rows(res)
    widths = [max(len(r[i]) for r in table) for i in range(6)]
    widths[2] = min(widths[2], 70)
    line = lambda r: " | ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(table[0]))
    print("-+-".join("-" * w for w in widths))
    for r in table[1:]:
        print(line(r))
    for e in res.errors:
        print("error:", e)
    failed = [r for r in table[1:] if r[5] in ("miss", "error")]
    print(f"\n{len(table) - 1} figures: "
          + ", ".join(f"{sum(r[5] == s for r in table[1:])} {s}"
                      for s in ("pass", "miss", "info", "error")))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
