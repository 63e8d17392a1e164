#!/usr/bin/env python3
"""A whole level in a window under Xvfb, won by autoplay, measured by the game's own frame statistics.

    python3 bench/window_run.py [--level 12] [--runs 5] [--software] [--build build]

Runs `zuvstepper play-map --level N --autoplay --frame-stats F --trace T` under xvfb-run with SDL's
audio on the dummy driver (the song lock active), the songs after level 1 from the local content
server on 127.0.0.1, and prints per run, between the first tap and the win: the largest and p99
frame interval, the largest main-thread frame (work, without the present), main-thread CPU per frame
(median, p99, max; and the p99 of its parts: our drawing, the driver's submission, the swap), with a
render thread its CPU per frame (median, p99, max; p99 of the replay into the driver and of the swap) and
the time from the hand-over to the present (p99), the pictures rasterised, the distance between game time and the heard song (p99, max,
after the first second) and what the lock corrected; then start-up to the first frame and peak
memory (reached by the win, and over the whole process with the end panels). Goals: intervals <= 50 ms, work <= 5 ms, CPU p99 <= 1 ms, no rasterising, start-up <= 300 ms,
peak memory <= 150 MB.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def percentile(values, p):
    if not values:
        return 0.0
    v = sorted(values)
    return v[min(len(v) - 1, int(p * len(v)))]


def read_stats(path):
    rows, renderer, peak, names = [], "", 0, []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("# renderer "):
                renderer = line[len("# renderer "):]
            elif line.startswith("# peak_rss_kb "):
                peak = int(line.split()[-1])
            elif line.startswith("frame,"):
                names = line.split(",")
            elif line and not line.startswith("#"):
                c = dict(zip(names, line.split(",")))
                rows.append({"frame": int(c["frame"]), "t": float(c["t"]), "interval": float(c["interval_ms"]),
                             "cpu": float(c["cpu_ms"]), "work": float(c["work_ms"]),
                             "present": float(c["present_ms"]), "game": float(c["game_t"]),
                             # older builds wrote no count of rasterised pictures
                             "rasters": int(c["rasters"]) if c.get("rasters") else 0,
                             "song": float(c["song_ms"]) if c.get("song_ms") else None,
                             # older builds did not split the main thread's CPU
                             "draw_cpu": float(c["draw_cpu_ms"]) if c.get("draw_cpu_ms") else 0.0,
                             "submit_cpu": float(c["submit_cpu_ms"]) if c.get("submit_cpu_ms") else 0.0,
                             "swap_cpu": float(c["present_cpu_ms"]) if c.get("present_cpu_ms") else 0.0,
                             "vertices": int(c["vertices"]) if c.get("vertices") else 0,
                             "peak_kb": int(c["peak_kb"]) if c.get("peak_kb") else 0,
                             # empty without a render thread (and in older builds)
                             "render_cpu": float(c["render_cpu_ms"]) if c.get("render_cpu_ms") else None,
                             "render_draw_cpu": float(c["render_draw_cpu_ms"]) if c.get("render_draw_cpu_ms") else 0.0,
                             "render_swap_cpu": float(c["render_swap_cpu_ms"]) if c.get("render_swap_cpu_ms") else 0.0,
                             "render_ms": float(c["render_ms"]) if c.get("render_ms") else 0.0})
    return rows, renderer, peak


def read_trace(path):
    start = win = None
    landings = []
    with open(path) as f:
        for line in f:
            try:
                e = json.loads(line)
            except ValueError:
                continue
            if e.get("ev") == "start" and start is None:
                start = e["t"]
            elif e.get("ev") == "log" and e.get("text") == "WIN" and win is None:
                win = e["t"]
            elif e.get("ev") == "landing":
                landings.append(e)
    return start, win, landings


def start_server(build, work):
    port_file = os.path.join(work, "port")
    server = subprocess.Popen([os.path.join(build, "zuvstepper-content-server"), "--dir",
                               os.path.join(build, "content", "server"), "--port-file", port_file],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(port_file) and os.path.getsize(port_file) > 0:
            with open(port_file) as f:
                return server, int(f.read().strip())
        time.sleep(0.05)
    server.kill()
    sys.exit("window_run: the content server did not start")


def one_run(args, work, index, port):
    stats, trace = os.path.join(work, "stats%d.csv" % index), os.path.join(work, "trace%d.jsonl" % index)
    data = os.path.join(work, "data")  # shared: runs after the first find the song in the cache
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1200x2000x24", os.path.join(args.build, "zuvstepper")]
    if args.software:
        cmd.append("--software")
    cmd += ["--frame-stats", stats, "play-map", "--level", str(args.level), "--autoplay", "--trace", trace,
            "--data-dir", data, "--seed", str(index + 1)]
    if port:
        cmd += ["--content-url", "http://127.0.0.1:%d/song_" % port]
    done = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=args.timeout)
    rows, renderer, peak = read_stats(stats)
    start, win, landings = read_trace(trace)
    if start is None or win is None:
        print("run %d: no start or no win (exit %d): %s" % (index + 1, done.returncode, done.stdout.strip()[-200:]))
        return None
    run = [r for r in rows if start <= r["game"] <= win]
    # The first frame of the run is the one after the tap's frame: its interval includes the tap.
    locked = [r for r in run if r["song"] is not None and r["game"] - start > 1.0]
    first = rows[0]
    distances = [abs(r["song"]) for r in locked]
    res = {
        "renderer": renderer,
        "frames": len(run),
        "interval_max": max(r["interval"] for r in run[1:]),
        "interval_p99": percentile([r["interval"] for r in run[1:]], 0.99),
        "work_max": max(r["work"] for r in run),
        "cpu_p99": percentile([r["cpu"] for r in run], 0.99),
        "cpu_max": max(r["cpu"] for r in run),
        "cpu_median": percentile([r["cpu"] for r in run], 0.5),
        "draw_cpu_p99": percentile([r["draw_cpu"] for r in run], 0.99),
        "submit_cpu_p99": percentile([r["submit_cpu"] for r in run], 0.99),
        "swap_cpu_p99": percentile([r["swap_cpu"] for r in run], 0.99),
        "vertices": percentile([r["vertices"] for r in run], 0.5),
        "rasters": run[-1]["rasters"] - run[0]["rasters"],
        "song_p99": percentile(distances, 0.99),
        "song_max": max(distances) if distances else 0.0,
        "startup_ms": first["t"] * 1000.0,
        "peak_mb": peak / 1024.0,
        # the peak reached by the win (the end panels after it are not part of the run)
        "peak_run_mb": run[-1]["peak_kb"] / 1024.0,
        "landings": len(landings),
    }
    rendered = [r for r in run if r["render_cpu"] is not None]
    res["render_thread"] = bool(rendered)
    res["render_cpu_median"] = percentile([r["render_cpu"] for r in rendered], 0.5)
    res["render_cpu_p99"] = percentile([r["render_cpu"] for r in rendered], 0.99)
    res["render_cpu_max"] = max([r["render_cpu"] for r in rendered], default=0.0)
    res["render_draw_cpu_p99"] = percentile([r["render_draw_cpu"] for r in rendered], 0.99)
    res["render_swap_cpu_p99"] = percentile([r["render_swap_cpu"] for r in rendered], 0.99)
    res["render_ms_p99"] = percentile([r["render_ms"] for r in rendered], 0.99)
    print(("run %d (%s): %d frames, interval max %.1f p99 %.1f ms, work max %.2f ms, cpu median %.2f p99 %.2f "
           "max %.2f ms (p99 of drawing %.2f, driver's submission %.2f, swap %.2f; %d vertices), rasterised %d, "
           "song distance p99 %.2f max %.2f ms, start-up %.0f ms, peak %.0f MB by the win, %.0f MB in all") %
          (index + 1, renderer, res["frames"], res["interval_max"], res["interval_p99"], res["work_max"],
           res["cpu_median"], res["cpu_p99"], res["cpu_max"], res["draw_cpu_p99"], res["submit_cpu_p99"],
           res["swap_cpu_p99"], res["vertices"], res["rasters"], res["song_p99"], res["song_max"],
           res["startup_ms"], res["peak_run_mb"], res["peak_mb"]))
    if res["render_thread"]:
        print(("       render thread: cpu median %.2f p99 %.2f max %.2f ms (p99 of the replay into the driver %.2f, "
               "swap %.2f), hand-over to present p99 %.1f ms") %
              (res["render_cpu_median"], res["render_cpu_p99"], res["render_cpu_max"], res["render_draw_cpu_p99"],
               res["render_swap_cpu_p99"], res["render_ms_p99"]))
    return res


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--level", type=int, default=12)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--software", action="store_true")
    parser.add_argument("--build", default="build")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--keep", help="keep the statistics and traces in this folder")
    args = parser.parse_args()
    if shutil.which("xvfb-run") is None:
        sys.exit("window_run: xvfb-run is not installed (apt-get install xvfb)")
    work = args.keep or tempfile.mkdtemp(prefix="zuv_window_")
    os.makedirs(work, exist_ok=True)
    server, port = start_server(args.build, work) if args.level > 1 else (None, 0)
    try:
        results = [r for r in (one_run(args, work, i, port) for i in range(args.runs)) if r]
    finally:
        if server:
            server.kill()
            server.wait()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if not results:
        return 1
    worst = {k: max(r[k] for r in results) for k in results[0] if k not in ("renderer", "render_thread")}
    load = os.getloadavg()[0]
    print("load average at the end: %.1f on %d cores" % (load, os.cpu_count() or 0))
    print(("worst of %d: interval %.1f ms, work %.2f ms, cpu p99 %.2f ms, rasterised %d, song p99 %.2f max %.2f ms, "
           "start-up %.0f ms, peak %.0f MB by the win, %.0f MB in all") %
          (len(results), worst["interval_max"], worst["work_max"], worst["cpu_p99"], worst["rasters"],
           worst["song_p99"], worst["song_max"], worst["startup_ms"], worst["peak_run_mb"], worst["peak_mb"]))
    if any(r["render_thread"] for r in results):
        print("worst render thread: cpu p99 %.2f max %.2f ms" % (worst["render_cpu_p99"], worst["render_cpu_max"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
