#!/usr/bin/env python3
"""Checks a trace lumo-trace wrote against the transcript it was made from.

Usage: check-trace.py TRANSCRIPT TRACE

The trace must be JSON in the Trace Event Format with a named track for every
thread it uses; on each track the timestamps must not decrease, every slice must
be closed (an X with a duration, or each B matched by an E) and end before the
next one begins; the tap's drop notes must be global markers; and every line of
the transcript must be there exactly once, by its number and its whole text (as
valid UTF-8: every byte outside a well-formed sequence as U+FFFD). Prints what
it checked; exits 1 at the first fault.
"""
import json
import sys


def fail(message):
    print(f"check-trace: {message}", file=sys.stderr)
    sys.exit(1)


def sequence_length(data, at):
    """The length of the well-formed UTF-8 sequence at `at`, or 0."""
    lead = data[at]
    if lead < 0x80:
        return 1
    length = 2 if 0xC2 <= lead <= 0xDF else 3 if 0xE0 <= lead <= 0xEF else 4 if 0xF0 <= lead <= 0xF4 else 0
    if length == 0:
        return 0
    try:
        data[at:at + length].decode("utf-8", errors="strict")  # refuses overlongs, surrogates, > U+10FFFF
    except UnicodeDecodeError:
        return 0
    return length


def valid_utf8(data):
    out, at = [], 0
    while at < len(data):
        length = sequence_length(data, at)
        out.append(data[at:at + length].decode("utf-8") if length else "\ufffd")
        at += length or 1
    return "".join(out)


def transcript_lines(path):
    with open(path, "rb") as file:
        data = file.read()
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [valid_utf8(line) for line in lines]


def check_track(tid, events):
    last_ts, slice_end, open_slices = None, None, []
    for event in events:
        ts = event["ts"]
        if not isinstance(ts, (int, float)):
            fail(f"track {tid}: a timestamp that is not a number: {event}")
        if last_ts is not None and ts < last_ts:
            fail(f"track {tid}: timestamp {ts} after {last_ts}")
        last_ts = ts
        phase = event["ph"]
        if phase == "X":
            if not isinstance(event.get("dur"), (int, float)) or event["dur"] < 0:
                fail(f"track {tid}: a slice without a duration: {event}")
            if slice_end is not None and ts < slice_end:
                fail(f"track {tid}: a slice at {ts} begins before the last one ends at {slice_end}")
            slice_end = ts + event["dur"]
        elif phase == "B":
            open_slices.append(event["name"])
        elif phase == "E":
            if not open_slices:
                fail(f"track {tid}: an end without a beginning: {event}")
            open_slices.pop()
        elif phase == "i":
            if event.get("s") not in ("t", "p", "g"):
                fail(f"track {tid}: an instant of scope {event.get('s')!r}")
        else:
            fail(f"track {tid}: an event of phase {phase!r}")
    if open_slices:
        fail(f"track {tid}: slices never closed: {open_slices}")


def main():
    if len(sys.argv) != 3:
        fail("usage: check-trace.py TRANSCRIPT TRACE")
    lines = transcript_lines(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as file:
        trace = json.load(file)
    events = trace.get("traceEvents")
    if not isinstance(events, list):
        fail("no traceEvents list")
    named, tracks, seen = set(), {}, {}
    for event in events:
        for key in ("name", "ph", "pid", "tid"):
            if key not in event:
                fail(f"an event without {key}: {event}")
        if event["ph"] == "M":
            if event["name"] == "thread_name":
                named.add(event["tid"])
            continue
        tracks.setdefault(event["tid"], []).append(event)
        args = event.get("args", {})
        number = args.get("line")
        if number in seen:
            fail(f"line {number} twice")
        seen[number] = args.get("text")
        if args.get("text", "").split(" ", 2)[-1].startswith("!! tap dropped") and event.get("s") != "g":
            fail(f"line {number}: a drop note that is not a global marker")
    for tid, track in tracks.items():
        if tid not in named:
            fail(f"track {tid} has no thread_name")
        check_track(tid, track)
    for number, text in enumerate(lines, start=1):
        if number not in seen:
            fail(f"line {number} missing: {text!r}")
        if seen[number] != text:
            fail(f"line {number} is {seen[number]!r} in the trace, {text!r} in the transcript")
    if len(seen) != len(lines):
        fail(f"{len(seen)} events for {len(lines)} lines")
    slices = sum(1 for event in events if event["ph"] in ("X", "B"))
    print(f"check-trace: {len(lines)} lines, {len(tracks)} tracks, {slices} slices: well-formed")


if __name__ == "__main__":
    main()
