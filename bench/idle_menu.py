#!/usr/bin/env python3
"""The menu at rest in a window under Xvfb: the share of a core the whole game process takes.

    python3 bench/idle_menu.py [--build build] [--seconds 10] [--music] [--software]

Opens the game in a window (SDL's audio on the dummy driver), switches the music off in the settings
(unless --music), goes back to the level list and leaves it alone; then reads the process's CPU time
(user + system, every thread) over --seconds and prints it as a share of one core. Goal: <= 5 % of
a core with the music off; with it on the spectrum bars move and every frame is drawn.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

SETTLE = 8.0  # seconds from the start before the measuring begins: start-up, the clicks, the fades


def process_cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def find_game(binary, timeout=10.0):
    end = time.time() + timeout
    real = os.path.realpath(binary)
    while time.time() < end:
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.path.realpath(f"/proc/{entry}/exe") == real:
                        return int(entry)
                except OSError:
                    pass
        time.sleep(0.05)
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default="build")
    p.add_argument("--seconds", type=float, default=10.0)
    p.add_argument("--music", action="store_true", help="leave the music on")
    p.add_argument("--software", action="store_true", help="SDL's software renderer")
    a = p.parse_args()
    binary = os.path.join(a.build, "zuvstepper")
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "idle.jsonl")
        steps = ['{"after":{"ev":"ready","screen":"menu"}}']
        if not a.music:
            steps += ['{"click":"ButtonSetting"}', '{"delay":1,"click":"ButtonMusic"}', '{"delay":1,"click":"ButtonLevel"}']
        steps.append('{"t":%.1f,"quit":true}' % (SETTLE + a.seconds + 4))
        with open(script, "w") as f:
            f.write("\n".join(steps) + "\n")
        env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1280x24", binary, "--input", script,
               "--data-dir", os.path.join(scratch, "data")]
        if a.software:
            cmd.append("--software")
        began = time.time()
        game = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pid = find_game(binary)
        if pid is None:
            game.kill()
            sys.exit("idle_menu: the game did not start")
        time.sleep(max(0.0, began + SETTLE - time.time()))
        cpu0, wall0 = process_cpu(pid), time.time()
        time.sleep(a.seconds)
        cpu1, wall1 = process_cpu(pid), time.time()
        if game.wait(timeout=60) != 0:
            sys.exit("idle_menu: the game ended with exit code %d" % game.returncode)
        share = 100.0 * (cpu1 - cpu0) / (wall1 - wall0)
        print("idle menu, music %s, %s: %.1f %% of a core over %.0f s"
              % ("on" if a.music else "off", "software" if a.software else "GL", share, wall1 - wall0))


if __name__ == "__main__":
    main()
