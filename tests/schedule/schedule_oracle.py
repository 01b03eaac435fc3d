#!/usr/bin/env python3
"""Compares the job runner's run times with python3-dateutil's rrule (RFC 5545).

Draws random repeating schedules of every style, interval, weekday, ordinal and range, asks
zrv-schedule-runs for their run times and computes the same schedules with rrule. Where our rules
differ from RFC 5545 on purpose, the rrule is adjusted as DIFFERENCES says and the script counts
the schedules each difference touched; any other disagreement fails the test.
"""
import argparse
import random
import subprocess
import sys
from datetime import date, datetime, time, timedelta

from dateutil.rrule import (DAILY, MINUTELY, MONTHLY, WEEKLY, SU, MO, TU, WE, TH, FR, SA,
                            rrule)

WEEKDAYS = [SU, MO, TU, WE, TH, FR, SA]  # index 0 = Sunday, as the schedule page counts

# The deliberate differences, each with the adjustment the oracle makes.
DIFFERENCES = {
    "month-end": "A day of month beyond the month's end (29, 30, 31) runs on the month's last day;"
                 " RFC 5545 skips such months. Oracle: BYMONTHDAY=28..d with BYSETPOS=-1.",
    "first-period": "Every N > 1 weeks or months: when the start period's weekday or day is not"
                    " yet past, the first run is N-1 periods after the start (the window's first"
                    " run date); RFC 5545 takes the start period. Oracle: DTSTART moved N-1"
                    " periods.",
    "hour-minutes": "Every H hours is rounded to whole minutes (at least one); RFC 5545 has no"
                    " fractional hours. Oracle: FREQ=MINUTELY with the rounded interval.",
    "hour-start": "Hourly runs begin at the request's generation time, or at midnight of the start"
                  " date when that is later (the window sends no first run date for them). Oracle:"
                  " DTSTART at that moment.",
}


def weekday_sun0(d):
    return (d.weekday() + 1) % 7  # Python: Monday = 0


def add_months(d, n):
    t = d.year * 12 + d.month - 1 + n
    return date(t // 12, t % 12 + 1, 1)


def draw(rng, i):
    style = rng.choice(["days", "weeks", "monthday", "monthweekday", "hours"])
    start = date(2020, 1, 1) + timedelta(days=rng.randrange(0, 3650))
    n = rng.choice([1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 12, 13, 99]) if style != "days" else \
        rng.choice([1, 1, 2, 3, 7, 10, 30, 31, 365, 999])
    if style == "weeks":
        n = min(n, 99)
    weekday = rng.randrange(7)
    day = rng.choice(list(range(1, 32)) + [29, 30, 31] * 4)
    ordinal = rng.randrange(5)
    hours = rng.choice(["1", "2", "0.5", "1.5", "24", "25", "0.25", "3.3", "12", "0.01", "168",
                        "7.75"])
    runtime = "%02d:%02d" % (rng.randrange(24), rng.randrange(60))
    rng_kind = rng.choice([0, 1, 1, 2, 2])
    range_value = "-"
    if rng_kind == 1:
        range_value = str(rng.choice([1, 2, 3, 5, 10, 50, 999]))
    elif rng_kind == 2:
        range_value = (start + timedelta(days=rng.randrange(0, 800))).strftime("%Y%m%d")
    generated = datetime.combine(start + timedelta(days=rng.randrange(-3, 3)),
                                 time(rng.randrange(24), rng.randrange(60), rng.randrange(60)))
    count = 40
    return dict(id="s%d" % i, style=style, n=n, weekday=weekday, day=day, ordinal=ordinal,
                hours=hours, runtime=runtime, start=start, range=rng_kind,
                range_value=range_value, generated=generated, count=count)


def line_of(s):
    return " ".join(str(x) for x in [
        s["id"], s["style"], s["n"], s["weekday"], s["day"], s["ordinal"], s["hours"],
        s["runtime"], s["start"].strftime("%Y%m%d"), s["range"], s["range_value"],
        s["generated"].strftime("%Y-%m-%dT%H:%M:%S"), s["count"]])


def expected(s, touched):
    """The run times by rrule, adjusted for the deliberate differences."""
    hh, mm = int(s["runtime"][:2]), int(s["runtime"][3:])
    start = s["start"]
    n = s["n"]
    kw = {}
    if s["range"] == 1:
        kw["count"] = int(s["range_value"])
    elif s["range"] == 2:
        kw["until"] = datetime.strptime(s["range_value"], "%Y%m%d") + timedelta(hours=23,
                                                                                   minutes=59,
                                                                                   seconds=59)
    dtstart = datetime.combine(start, time(hh, mm))
    style = s["style"]
    if style == "days":
        rule = rrule(DAILY, interval=n, dtstart=dtstart, **kw)
    elif style == "weeks":
        w = s["weekday"]
        if n > 1 and w >= weekday_sun0(start):
            touched.add("first-period")
            dtstart = datetime.combine(start + timedelta(days=7 * (n - 1)), time(hh, mm))
        rule = rrule(WEEKLY, interval=n, byweekday=WEEKDAYS[w], wkst=SU, dtstart=dtstart, **kw)
    elif style == "monthday":
        d = s["day"]
        if n > 1 and d >= start.day:
            touched.add("first-period")
            dtstart = datetime.combine(add_months(start, n - 1), time(hh, mm))
        if d > 28:
            touched.add("month-end")
            rule = rrule(MONTHLY, interval=n, bymonthday=list(range(28, d + 1)), bysetpos=-1,
                         dtstart=dtstart, **kw)
        else:
            rule = rrule(MONTHLY, interval=n, bymonthday=d, dtstart=dtstart, **kw)
    elif style == "monthweekday":
        k = s["ordinal"]
        wd = WEEKDAYS[s["weekday"]](-1 if k == 4 else k + 1)
        if n > 1:
            touched.add("first-period")
            dtstart = datetime.combine(add_months(start, n - 1), time(hh, mm))
        rule = rrule(MONTHLY, interval=n, byweekday=wd, dtstart=dtstart, **kw)
    else:
        minutes = max(1, round(float(s["hours"]) * 60))
        if minutes != float(s["hours"]) * 60:
            touched.add("hour-minutes")
        begin = max(s["generated"], datetime.combine(start, time(0, 0)))
        touched.add("hour-start")
        rule = rrule(MINUTELY, interval=minutes, dtstart=begin, **kw)
    runs = []
    for t in rule:
        if len(runs) >= s["count"] or t.year >= 9999:
            break
        runs.append(t.strftime("%Y-%m-%dT%H:%M:%S"))
    return runs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", required=True, help="the zrv-schedule-runs program")
    ap.add_argument("--schedules", type=int, default=4000)
    ap.add_argument("--seed", type=int, default=20240229)
    args = ap.parse_args()

    rng = random.Random(args.seed)
    schedules = [draw(rng, i) for i in range(args.schedules)]
    # Fixed cases next to the random ones: leap days, the last weekday, month ends.
    fixed = [
        dict(style="monthday", n=1, day=31, start=date(2024, 1, 15)),
        dict(style="monthday", n=12, day=29, start=date(2024, 2, 29)),
        dict(style="monthday", n=1, day=30, start=date(2023, 12, 31)),
        dict(style="monthweekday", n=1, ordinal=4, weekday=5, start=date(2024, 3, 30)),
        dict(style="monthweekday", n=1, ordinal=3, weekday=4, start=date(2024, 2, 1)),
        dict(style="weeks", n=2, weekday=1, start=date(2024, 5, 8)),
        dict(style="days", n=1, start=date(2024, 2, 27)),
    ]
    for j, f in enumerate(fixed):
        s = draw(rng, args.schedules + j)
        s.update(f)
        s["range"], s["range_value"] = 0, "-"
        schedules.append(s)

    text = "\n".join(line_of(s) for s in schedules) + "\n"
    out = subprocess.run([args.runs], input=text, capture_output=True, text=True, check=False)
    if out.returncode != 0:
        print(out.stderr, file=sys.stderr)
        return 1
    ours = {}
    for line in out.stdout.splitlines():
        parts = line.split()
        ours[parts[0]] = parts[1:]

    counts = {k: 0 for k in DIFFERENCES}
    failures = []
    runs_compared = 0
    for s in schedules:
        touched = set()
        want = expected(s, touched)
        got = ours.get(s["id"])
        for k in touched:
            counts[k] += 1
        runs_compared += len(want)
        if got != want:
            failures.append((s, got, want))

    print("schedules compared: %d, run times compared: %d" % (len(schedules), runs_compared))
    print("deliberate differences (schedules touched):")
    for k, why in DIFFERENCES.items():
        print("  %-13s %5d  %s" % (k, counts[k], why))
    if failures:
        print("DISAGREEMENTS: %d" % len(failures))
        for s, got, want in failures[:10]:
            print("  input:", line_of(s))
            print("  ours: ", (got or [])[:6])
            print("  rrule:", want[:6])
        return 1
    print("no other disagreement")
    return 0


if __name__ == "__main__":
    sys.exit(main())
