#!/usr/bin/env python3
"""Prints the one table of benchmark figures and ratios, with the goals beside them.

    report.py RESULTS_DIR

RESULTS_DIR holds what tools/bench.sh gathered: timing.json (Google Benchmark, every repetition),
instructions-KIND-SETTING.txt (the plug-in's own instructions per call), render.json (the reference
renderer with the plug-in and with its built-in probe), frame.json (a 1920 x 1080 frame rendered
and written, rays through a real model), bake.json and bake-memory.json (the bake's throughput
beside a bare ray loop, and its peak memory by resolution), high-setup.json, high-model.json and
high-bake.txt (a bake from a sculpt of four million triangles: its set-up, memory and summary),
versus-MESH-TEXELS-KIND-ROUND.json and blender-version.txt (our bake beside Cycles' bake, a run
each), allocations.txt (the allocation test's verdict) and machine.txt. Timings are medians over the repetitions; ratios are medians of the
ratios of repetitions run side by side.
"""
import json
import re
import statistics
import sys
from collections import defaultdict
from pathlib import Path


def load_timing(path):
    """name -> {repetition index: run} for the single runs (no aggregates)."""
    runs = defaultdict(dict)
    for run in json.loads(path.read_text())["benchmarks"]:
        if run.get("run_type") == "iteration":
            runs[run["run_name"]][run.get("repetition_index", 0)] = run
    return runs


def rate(runs, name):
    """Median calls per second (CPU time for one thread, wall time for several)."""
    return statistics.median(r["items_per_second"] for r in runs[name].values())


def ratio(runs, over, under, key):
    """Median of the per-repetition ratios key(over) / key(under)."""
    pairs = [(runs[over][i], runs[under][i]) for i in runs[over] if i in runs[under]]
    return statistics.median(key(a) / key(b) for a, b in pairs)


def seconds_per_call(run):
    return 1.0 / run["items_per_second"]


def calls_per_second(run):
    return run["items_per_second"]


def blender_version(results):
    """Blender's version as bench.sh recorded it, or "?"."""
    path = results / "blender-version.txt"
    return path.read_text().split()[1] if path.exists() else "?"


def verdict(value, goal, at_most=True):
    met = value <= goal if at_most else value >= goal
    return "yes" if met else "NO"


def bake_beside_floors(row, bench, rays, goal):
    """Rows of a bake benchmark's samples beside its two floors: the same rays traced with every
    hit described, as the host's trace does (the floor the goal was set on), and Embree's closest
    hit alone."""
    for key, label, wanted in (
            ("traced", f"bare loop through the ray tracer, {rays}, each hit described", goal),
            ("bare", "Embree's closest hit alone, the same rays", None)):
        rate = bench["bare_rays"] / statistics.median(bench[key])
        row(f"   {label}", f"{rate / 1e6:.2f} M")
        r = statistics.median((bench["bake_rays"] / b) / (bench["bare_rays"] / a)
                              for b, a in zip(bench["bake"], bench[key]))
        if wanted is None:
            row("   bake / that", f"{r:.2f}")
        else:
            row("   bake / that", f"{r:.2f}", f">= {wanted:g}", verdict(r, wanted, at_most=False))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    results = Path(sys.argv[1])
    runs = load_timing(results / "timing.json")
    repetitions = max(len(r) for r in runs.values())
    rows = []  # (figure, measured, goal, met)

    def row(figure, measured, goal="", met=""):
        rows.append((figure, measured, goal, met))

    def section(title):
        rows.append((title, None, None, None))

    section("1. Forwarding: mi_point_to_world of a host that copies, per call")
    if "forwarding/forwarder" in runs:
        for name, label in [("forwarder", "resolved forwarder (binding layer)"),
                            ("loader_stub", "dynamic loader's stub"),
                            ("direct_pointer", "direct call through a pointer")]:
            row(f"   {label}", f"{1e9 / rate(runs, 'forwarding/' + name):.2f} ns")
        r = ratio(runs, "forwarding/forwarder", "forwarding/loader_stub", seconds_per_call)
        row("   forwarder / loader's stub", f"{r:.3f}", "<= 1.10", verdict(r, 1.10))
        r = ratio(runs, "forwarding/forwarder", "forwarding/direct_pointer", seconds_per_call)
        row("   forwarder / direct pointer", f"{r:.3f}")
    else:
        row("   (no binding layer in this build)", "-")

    section("2. Shader: vantrel against a host that answers at once")
    for setting in ("minimal", "full"):
        for kind in ("loader_bound", "binding"):
            name = f"shader/{setting}/{kind}"
            if name in runs:
                row(f"   {setting}, {kind.replace('_', '-')}: calls/s",
                    f"{rate(runs, name) / 1e6:.1f} M")
    goals = {"minimal": 250, "full": 450}
    for setting in ("minimal", "full", "scene"):
        for kind in ("loader_bound", "binding"):
            path = results / f"instructions-{kind}-{setting}.txt"
            if not path.exists():
                continue
            count = float(path.read_text().split()[0])
            goal = goals.get(setting)
            row(f"   {setting}, {kind.replace('_', '-')}: own instructions/call", f"{count:.0f}",
                f"<= {goal}" if goal else "", verdict(count, goal) if goal else "")

    section("3. Scaling: full setting, one shared parameter block, calls/s")
    scaling = sorted((runs[n][0]["threads"], n) for n in runs if n.startswith("scaling/"))
    for threads, name in scaling:
        row(f"   {threads} thread{'s' if threads > 1 else ''}", f"{rate(runs, name) / 1e6:.1f} M")
    one = next((n for t, n in scaling if t == 1), None)
    for threads, name in scaling:
        if threads > 1 and one:
            r = ratio(runs, name, one, calls_per_second)
            goal = ">= 1.9" if threads == 2 else ""
            row(f"   {threads} threads / 1 thread", f"{r:.2f}", goal,
                verdict(r, 1.9, at_most=False) if threads == 2 else "")
    for threads, name in scaling:
        if threads > 1 and one:
            r = ratio(runs, name, one, lambda run: run["cpu_ns_per_call"])
            row(f"   CPU time per call, {threads} threads / 1 thread", f"{r:.2f}")

    section("4. Reference renderer, built-in scene: frame render time")
    render = json.loads((results / "render.json").read_text())
    plugin, builtin = render["plugin_seconds"], render["builtin_seconds"]
    row(f"   with the plug-in ({render['width']} x {render['height']}, "
        f"{render['threads']} threads)", f"{statistics.median(plugin) * 1e3:.1f} ms")
    row("   with the built-in probe", f"{statistics.median(builtin) * 1e3:.1f} ms")
    r = statistics.median(p / b for p, b in zip(plugin, builtin))
    row("   plug-in / built-in probe", f"{r:.3f}", "<= 1.05", verdict(r, 1.05))

    section("5. Heap allocations (tests/allocation, counted exactly)")
    passed = (results / "allocations.txt").read_text().strip() == "passed"
    row("   per vantrel call and per resolved forwarded call", "0" if passed else "not 0",
        "0", "yes" if passed else "NO")

    frame_path = results / "frame.json"
    if frame_path.exists():
        frame = json.loads(frame_path.read_text())
        section(f"6. Reference renderer, built-in scene at {frame['width']} x {frame['height']}, "
                f"{frame['threads']} threads: render and write")
        for run in frame["frames"]:
            n = run["samples"]
            render = statistics.median(run["render"])
            row(f"   render, {n} sample{'s' if n > 1 else ''} per pixel", f"{render:.2f} s")
            for name in ("none", "rle", "zips", "zip", "piz"):
                written = statistics.median(run["write_" + name])
                row(f"   write EXR ({name.upper()}) and PNG", f"{written:.2f} s")
            row("   of which the PNG alone", f"{statistics.median(run['png']):.2f} s")
            r = statistics.median(w / t for w, t in zip(run["write_rle"], run["render"]))
            row(f"   write (RLE, the default) / render, {n} sample{'s' if n > 1 else ''}",
                f"{r:.2f}", "<= 1", verdict(r, 1.0))
        model = frame["model"]
        section(f"7. Rays through a real model ({Path(model['path']).name}, "
                f"{model['triangles']} triangles, {frame['width']} x {frame['height']})")
        rays = model["rays"] / statistics.median(model["camera_rays"])
        hit = 100.0 * model["hits"] / model["rays"]
        row(f"   camera rays per second (ray tracer alone; {hit:.0f}% hit)", f"{rays / 1e6:.1f} M")
        shaded = model["hits"] / statistics.median(model["shaded_frame"])
        row("   camera hits shaded by the plug-in per second (a probe ray each)",
            f"{shaded / 1e6:.2f} M")

    bake_path = results / "bake.json"
    if bake_path.exists():
        bake = json.loads(bake_path.read_text())
        section(f"8. Bake of a real model ({Path(bake['model']).name}, {bake['resolution']} x "
                f"{bake['resolution']} texels, {bake['samples']} samples per texel, "
                f"{bake['threads']} threads)")
        baked = bake["bake_rays"] / statistics.median(bake["bake"])
        row("   bake: probe rays per second", f"{baked / 1e6:.2f} M")
        bake_beside_floors(row, bake, "the same rays from the same points", 0.8)
        measured = json.loads((results / "bake-memory.json").read_text())
        filled = {k: v for k, v in measured.items() if not k.isdigit()}
        memory = sorted(((k, v) for k, v in measured.items() if k.isdigit()),
                        key=lambda kv: int(kv[0]))
        for size, kib in memory:
            row(f"   peak memory, {size} x {size} bake of two channels", f"{kib / 1024:.0f} MiB")
        if memory:
            growth = memory[-1][1] / memory[0][1]
            row(f"   peak memory {memory[-1][0]} / {memory[0][0]}", f"{growth:.2f}", "<= 1.10",
                verdict(growth, 1.10))
        for name, kib in filled.items():
            row(f"   peak memory, {name}", f"{kib / 1024:.0f} MiB", "<= 1024",
                verdict(kib / 1024, 1024))

    setup_path = results / "high-setup.json"
    if setup_path.exists():
        setup = json.loads(setup_path.read_text())
        triangles = json.loads((results / "high-model.json").read_text())["triangles"]
        section(f"9. High to low: a sculpt of {triangles} triangles (PLY) onto a 2304-triangle torus")
        row("   whole bake of 16 x 16 texels (read both models, build, bake)",
            f"{setup['seconds']:.2f} s")
        row("   its peak memory", f"{setup['kib'] / 1024:.0f} MiB")
        row("   peak memory per sculpt triangle", f"{setup['kib'] * 1024 / triangles:.0f} B")
        summary = (results / "high-bake.txt").read_text()
        match = re.search(r"in ([0-9.]+) s: .* (\d+) surface samples shaded", summary)
        if match:
            row("   512 x 512 texels, 4 samples, --spread 180: samples per second",
                f"{int(match.group(2)) / float(match.group(1)) / 1e6:.2f} M")

    floors = sorted(results.glob("torus-floor-*.json"))
    if floors:
        load = lambda path: json.loads(path.read_text())
        floor = [load(p) for p in floors]
        camera = [load(results / p.name.replace("floor", "camera")) for p in floors]
        bake = [load(results / p.name.replace("floor", "bake")) for p in floors]
        triangles = floor[0]["triangles"]
        section(f"10. A mesh of {triangles} triangles (binary PLY, normals and texture coordinates)")
        floor_seconds = [f["import_seconds"] + f["build_seconds"] for f in floor]
        row("   floor: assimp's import, no post-processing",
            f"{statistics.median(f['import_seconds'] for f in floor):.2f} s")
        row("   floor: Embree build of its triangles",
            f"{statistics.median(f['build_seconds'] for f in floor):.2f} s")
        for name, runs_of, goal in (("camera render of 8 x 8 pixels", camera, 1.25),
                                    ("bake of 16 x 16 texels", bake, 1.4)):
            seconds = [run["seconds"] for run in runs_of]
            row(f"   {name}, whole run (set-up)", f"{statistics.median(seconds):.2f} s")
            r = statistics.median(s / f for s, f in zip(seconds, floor_seconds))
            row("      / the floor, same round", f"{r:.2f}", f"<= {goal}", verdict(r, goal))
        for name, runs_of, goal in (("camera render", camera, 160), ("bake", bake, 200)):
            per = max(run["kib"] for run in runs_of) * 1024 / triangles
            row(f"   peak memory per triangle, {name}", f"{per:.0f} B", f"<= {goal}",
                verdict(per, goal))
        throughput = json.loads((results / "torus-bake-throughput.json").read_text())
        baked = throughput["bake_rays"] / statistics.median(throughput["bake"])
        row(f"   bake of {throughput['resolution']} x {throughput['resolution']} texels, "
            f"{throughput['samples']} samples: samples per second", f"{baked / 1e6:.2f} M")
        bake_beside_floors(row, throughput, "an inward ray from each of the same points", 0.6)
        match = re.search(r"in ([0-9.]+) s: .* (\d+) surface samples shaded",
                          (results / "torus-spread.txt").read_text())
        if match:
            row("   the renderer's bake, --spread 180: samples per second",
                f"{int(match.group(2)) / float(match.group(1)) / 1e6:.2f} M")

    versus = defaultdict(lambda: defaultdict(dict))  # (mesh, size) -> kind -> round -> run
    for path in results.glob("versus-*.json"):
        run = json.loads(path.read_text())
        versus[(run["mesh"], run["resolution"])][run["kind"]][run["round"]] = run
    if versus:
        first = next(iter(next(iter(versus.values())).values()))
        some = next(iter(first.values()))
        rounds = max(len(r) for kinds in versus.values() for r in kinds.values())
        section(f"11. Beside Cycles (Blender {blender_version(results)}): {some['triangles']} "
                f"triangles, {some['samples']} samples, 2 threads, {rounds} rounds")

        def seconds(run):
            """Ours: the whole run; Cycles: its bake operator alone."""
            return run["bake"]["seconds"] if run["side"] == "cycles" else run["process"]["seconds"]

        def paired(kinds, over, under, key):
            """Median of the per-round ratios key(over) / key(under)."""
            return statistics.median(key(kinds[over][i]) / key(kinds[under][i])
                                     for i in kinds[over] if i in kinds[under])

        order = {"torus": 0, "sphere": 1}
        for (mesh, size), kinds in sorted(versus.items(),
                                          key=lambda item: (item[0][1], order.get(item[0][0], 2))):
            row(f"   {mesh}, {size} x {size} texels", "")
            for kind, label in (("cone", "ours, --spread 180 cosine (whole run)"),
                                ("normal", "ours, along the normal (whole run)"),
                                ("ao", "Cycles, AO bake (bake operator)"),
                                ("inside", "Cycles, AO node inside, EMIT bake (bake operator)")):
                if kind in kinds:
                    median = statistics.median(seconds(r) for r in kinds[kind].values())
                    row(f"      {label}", f"{median:.2f} s")
            if "cone" in kinds and "ao" in kinds:
                r = paired(kinds, "cone", "ao", seconds)
                row("      ours cone / Cycles AO", f"{r:.2f}", "<= 1.0", verdict(r, 1.0))
            if "cone" in kinds and "inside" in kinds:
                r = paired(kinds, "cone", "inside", seconds)
                row("      ours cone / Cycles AO inside", f"{r:.2f}")
            for kind, goal in (("cone", 1.15), ("normal", 1.6)):
                bare = kind + "-bare"
                if kind not in kinds or bare not in kinds:
                    continue
                floor = lambda run: run["bench"]["bare"][0]
                r = statistics.median(seconds(kinds[kind][i]) / floor(kinds[bare][i])
                                      for i in kinds[kind] if i in kinds[bare])
                row(f"      ours {kind} (whole run) / bare closest-hit rays "
                    f"({statistics.median(floor(b) for b in kinds[bare].values()):.2f} s)",
                    f"{r:.2f}", f"<= {goal:g}", verdict(r, goal))
                loop = statistics.median(b["bench"]["bake"][0] / floor(b)
                                         for b in kinds[bare].values())
                row(f"      ours {kind}, the samples' loop alone / bare rays", f"{loop:.2f}")
            if "cone" in kinds and "ao" in kinds:
                peak = lambda kind: statistics.median(
                    r["process"]["kib"] for r in kinds[kind].values()) / 1024
                row("      peak memory, ours cone / Cycles AO",
                    f"{peak('cone'):.0f} / {peak('ao'):.0f} MiB")
                r = paired(kinds, "cone", "ao", lambda run: run["process"]["kib"])
                row("      peak memory ours / Cycles", f"{r:.2f}", "< 0.2",
                    "yes" if r < 0.2 else "NO")

    machine = (results / "machine.txt").read_text().strip()
    print(f"{machine}; timings are medians of {repetitions} repetitions on a shared machine")
    width = max(len(r[0]) for r in rows)
    print(f"{'Figure':<{width}}  {'Measured':>10}  {'Goal':>8}  Met")
    for figure, measured, goal, met in rows:
        if measured is None:
            print(figure)
        else:
            print(f"{figure:<{width}}  {measured:>10}  {goal:>8}  {met}".rstrip())


if __name__ == "__main__":
    main()
