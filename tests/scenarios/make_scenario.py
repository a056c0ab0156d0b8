#!/usr/bin/env python3
"""Writes large scenarios that are not worth keeping in the tree.

  chain COUNT   COUNT bags nested one in the next (written through "reps"), a part at
                the bottom; a highlighted tour of the path from the top bag to the part,
                through every bag.
  wide COUNT    COUNT reps: top-level bags of 999 parts each (every tenth bag forcing
                its material); a highlighted tour of three parts, the only ones with a
                model and a sphere.
  ghosted COUNT COUNT reps in groups of three: a top-level PLM bag with a style, holding
                a bag that forces its material, holding a part (so a highlighted tour
                ghosts a third of the reps and records every bag); a highlighted tour of
                three parts, the only ones with a model and a sphere.
  paths COUNT   COUNT parts at the top level, each with a model and a sphere, and a tour
                of COUNT paths, one to each part.
  deep COUNT    JSON nested COUNT levels deep where the scene list belongs (bad input
                beyond 1,000 levels).

Usage: make_scenario.py KIND COUNT OUT.json
"""
import sys

PART = '{{"name": "{}", "kind": "rep", "model": ["RyxIImmUITreeNode"], ' \
       '"sphere": {{"center": [{}, 0, 0], "radius": 0.5}}}}'


def chain(count):
    reps = [f'{{"name": "bag{i}", "kind": "bag", "children": ["bag{i + 1}"]}}'
            for i in range(count - 1)]
    reps.append(f'{{"name": "bag{count - 1}", "kind": "bag", "children": ["part"]}}')
    reps.append(PART.format("part", 1))
    path = ", ".join(f'"bag{i}"' for i in range(count)) + ', "part"'
    return ('{"scene": ["bag0"], "reps": [\n' + ",\n".join(reps) + "],\n"
            f'"tour": {{"paths": [[{path}]], "highlight": true, "mode": 1}}}}\n')


def wide(count):
    per_bag = 999
    bags = max(1, count // (per_bag + 1))
    scene = []
    for b in range(bags):
        parts = ", ".join(PART.format(f"p{b}-{k}", k) if k == b % per_bag else
                          f'{{"name": "p{b}-{k}", "kind": "rep"}}' for k in range(per_bag))
        material = ', "material": {"color": [0.5, 0.5, 0.5], "mode": 2}' if b % 10 == 0 else ""
        scene.append(f'{{"name": "bag{b}", "kind": "bag"{material}, "children": [{parts}]}}')
    paths = ', '.join(f'["bag{b}", "p{b}-{b % per_bag}"]' for b in (0, bags // 2, bags - 1))
    return ('{"scene": [\n' + ",\n".join(scene) + "],\n"
            f'"tour": {{"paths": [{paths}], "highlight": true, "mode": 1}}}}\n')


def ghosted(count):
    groups = max(1, count // 3)
    toured = (0, groups // 2, groups - 1)
    scene = []
    for g in range(groups):
        part = (PART.format(f"r{g}", g % 1000) if g in toured else
                f'{{"name": "r{g}", "kind": "rep"}}')
        scene.append(f'{{"name": "p{g}", "kind": "plmbag", "model": ["RyxIPLMProducts"], '
                     f'"styles": {{"0": {g % 7 + 1}}}, "children": [{{"name": "f{g}", '
                     f'"kind": "bag", "material": {{"color": [0.5, 0.5, 0.5], "mode": 2}}, '
                     f'"children": [{part}]}}]}}')
    paths = ', '.join(f'["p{g}", "f{g}", "r{g}"]' for g in toured)
    return ('{"scene": [\n' + ",\n".join(scene) + "],\n"
            f'"tour": {{"paths": [{paths}], "highlight": true, "mode": 1}}}}\n')


def paths(count):
    parts = ",\n".join(PART.format(f"p{i}", i % 1000) for i in range(count))
    tour = ", ".join(f'["p{i}"]' for i in range(count))
    return '{"scene": [\n' + parts + '],\n"tour": {"paths": [' + tour + '], "mode": 1}}\n'


def deep(count):
    return ('{"scene": ' + "[" * count + "]" * count + ', "tour": {"paths": []}}\n')


def write(kind, count, path):
    text = {"chain": chain, "wide": wide, "ghosted": ghosted, "paths": paths,
            "deep": deep}[kind](count)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    write(sys.argv[1], int(sys.argv[2]), sys.argv[3])
