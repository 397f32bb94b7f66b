#!/usr/bin/env python3
"""cty_dict.py CTY_DAT LOCATION_DAT CALL...: the anchor of the callsign-to-record benchmark, a
plain dict resolver over the same files: whole calls and prefixes of cty.dat in dicts, the
longest prefix of each call looked up, and the entity's record by its primary prefix.
Prints the microseconds one call costs, the fastest of several timed rounds."""
import re
import sys
import time


def tables(cty_path, location_path):
    exact, prefixes, primaries = {}, {}, []
    text = open(cty_path, encoding="latin-1").read()
    for entity, block in enumerate(text.split(";")):
        fields = block.split(":")
        if len(fields) < 9:
            continue
        primaries.append(fields[7].strip().lstrip("*").upper())
        for alias in fields[8].replace("\n", ",").split(","):
            alias = re.sub(r"\(.*?\)|\[.*?\]|<.*?>|\{.*?\}|~.*?~", "", alias.strip()).upper()
            if alias.startswith("="):
                exact.setdefault(alias[1:], entity)
            elif alias:
                prefixes.setdefault(alias, entity)
    data = open(location_path, "rb").read()
    records = {}
    for k in range(len(data) // 58):
        call = data[k * 58:k * 58 + 7].split(b"\0")[0].decode("latin-1").upper()
        records.setdefault(call, k)
    by_entity = {e: records[p] for e, p in enumerate(primaries) if p in records}
    return exact, prefixes, by_entity


def resolve(call, exact, prefixes, by_entity):
    entity = exact.get(call)
    n = len(call)
    while entity is None and n > 0:
        entity = prefixes.get(call[:n])
        n -= 1
    return -1 if entity is None else by_entity.get(entity, -1)


def main():
    exact, prefixes, by_entity = tables(sys.argv[1], sys.argv[2])
    calls = sys.argv[3:]
    rounds = 2000
    best = float("inf")
    for _ in range(7):
        t0 = time.perf_counter()
        for _ in range(rounds):
            for call in calls:
                resolve(call, exact, prefixes, by_entity)
        best = min(best, time.perf_counter() - t0)
    print(f"{best / (rounds * len(calls)) * 1e6:.4f}")


main()
