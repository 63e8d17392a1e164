#!/usr/bin/env python3
"""Writes the play world's pictures (content/art/*.svg): four background sets (night city, sunset,
ocean, neon), each with a background, a road, a road segment, a tile glow and eight tile tops; plus
the flash, star line, star particles, tutorial hand and loading overlay, and the menu's (menuart.py) (the plain round particle
is the renderer's own). Plain shapes and gradients only,
so that every SVG renderer draws them alike. Run: python3 tools/artgen/artgen.py content/art"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import menuart  # noqa: E402  the menu's pictures

SETS = {
    # name: sky top, sky bottom, far shapes, road, road edge, tile light, tile deep, accent
    "night": ("#070b1f", "#1d2a5c", "#111a3d", "#0d1230", "#7fd4ff", "#bfe9ff", "#2f7fd1", "#ffd166"),
    "sunset": ("#2b0f3a", "#ff7e5f", "#5a1f45", "#2a1029", "#ffb38a", "#ffe0b8", "#ff6b3d", "#ffe066"),
    "ocean": ("#021c2e", "#0b6e8a", "#05344a", "#03202f", "#4ff0d2", "#c9fff4", "#16a99a", "#b8f3ff"),
    "neon": ("#0a0014", "#2a0050", "#16002b", "#0c0018", "#ff3cf2", "#ffc1fb", "#b000c8", "#39ff88"),
}


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"<defs>{defs}</defs>{body}</svg>\n")


# Gradient ends are given in percent: some SVG renderers read plain numbers as user units even
# in bounding-box space, which collapses the gradient to its last colour.
def lin(id_, stops, x2="0", y2="1"):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return (f'<linearGradient id="{id_}" x1="0%" y1="0%" x2="{float(x2) * 100:g}%" y2="{float(y2) * 100:g}%">'
            f'{s}</linearGradient>')


def rad(id_, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<radialGradient id="{id_}" cx="50%" cy="50%" r="50%">{s}</radialGradient>'


def background(name, pal):
    """The far view above the horizon, which is the picture's bottom edge."""
    top, bottom, far, road, edge, light, deep, accent = pal
    w, h = 1600, 900
    rng = random.Random(name)
    defs = lin("sky", [(0, top, 1), (1, bottom, 1)]) + rad("sun", [(0, accent, 0.9), (0.5, accent, 0.25), (1, accent, 0)])
    body = f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
    if name == "night":
        for _ in range(120):
            body += f'<circle cx="{rng.uniform(0, w):.0f}" cy="{rng.uniform(0, h * 0.7):.0f}" r="{rng.uniform(1, 3):.1f}" fill="#ffffff" opacity="{rng.uniform(0.3, 0.9):.2f}"/>'
        body += '<circle cx="1180" cy="190" r="120" fill="url(#sun)"/><circle cx="1180" cy="190" r="52" fill="#f4f1de" opacity="0.95"/>'
        x = 0
        while x < w:  # skyline with lit windows
            bw, bh = rng.randint(50, 120), rng.randint(120, 420)
            body += f'<rect x="{x}" y="{h - bh}" width="{bw}" height="{bh}" fill="{far}"/>'
            for wy in range(h - bh + 14, h - 10, 26):
                for wx in range(x + 8, x + bw - 10, 18):
                    if rng.random() < 0.3:
                        body += f'<rect x="{wx}" y="{wy}" width="8" height="12" fill="{accent}" opacity="{rng.uniform(0.4, 0.9):.2f}"/>'
            x += bw + rng.randint(0, 10)
    elif name == "sunset":
        body += f'<circle cx="800" cy="760" r="420" fill="url(#sun)"/><circle cx="800" cy="760" r="200" fill="{accent}" opacity="0.9"/>'
        for i in range(6):  # stripes across the sun
            body += f'<rect x="560" y="{700 + i * 30}" width="480" height="{5 + i * 3}" fill="{bottom}" opacity="0.9"/>'
        pts = " ".join(f"{x},{h - 40 - 200 * abs(math.sin(x / 230.0)) - 40 * math.sin(x / 61.0):.0f}" for x in range(0, w + 1, 25))
        body += f'<polygon points="0,{h} {pts} {w},{h}" fill="{far}"/>'
    elif name == "ocean":
        body += f'<circle cx="420" cy="260" r="260" fill="url(#sun)"/><circle cx="420" cy="260" r="70" fill="#e8fffb" opacity="0.8"/>'
        for i in range(10):  # the sea up to the horizon
            y = h - 200 + i * 20
            pts = " ".join(f"{x},{y + 6 * math.sin(x / 50.0 + i):.0f}" for x in range(0, w + 1, 20))
            body += f'<polyline points="{pts}" fill="none" stroke="{edge}" stroke-width="{2 + i * 0.3:.1f}" opacity="{0.15 + i * 0.05:.2f}"/>'
        for _ in range(30):
            body += f'<ellipse cx="{rng.uniform(0, w):.0f}" cy="{rng.uniform(60, 420):.0f}" rx="{rng.uniform(40, 120):.0f}" ry="{rng.uniform(8, 20):.0f}" fill="#ffffff" opacity="0.08"/>'
    else:  # neon sun over a grid
        body += f'<circle cx="800" cy="640" r="380" fill="url(#sun)" opacity="0.6"/>'
        body += f'<circle cx="800" cy="640" r="230" fill="none" stroke="{accent}" stroke-width="10" opacity="0.85"/>'
        for i in range(8):
            body += f'<rect x="560" y="{620 + i * 34}" width="480" height="{4 + i * 2}" fill="{top}" opacity="0.8"/>'
        for i in range(0, 12):
            y = h - 160 + (i ** 1.5) * 3.8
            body += f'<line x1="0" y1="{y:.0f}" x2="{w}" y2="{y:.0f}" stroke="{edge}" stroke-width="3" opacity="0.7"/>'
    return svg(w, h, body, defs)


def road(name, pal):
    """The lane in the middle of the ground it runs over, seen from above; the lane is a tenth of
    the width (820 of 8200 units)."""
    top, bottom, far, road, edge, light, deep, accent = pal
    w, h = 820, 800
    lane0, lane1 = 369, 451
    rng = random.Random(name + "road")
    defs = (lin("g", [(0, far, 1), (0.45, top, 1), (0.55, top, 1), (1, far, 1)], x2="1", y2="0") +
            lin("r", [(0, road, 0.6), (0.15, road, 0.95), (0.85, road, 0.95), (1, road, 0.6)], x2="1", y2="0"))
    body = f'<rect width="{w}" height="{h}" fill="url(#g)"/>'
    if name == "night":  # city lights far below
        for _ in range(260):
            x = rng.uniform(0, w)
            if lane0 - 20 < x < lane1 + 20:
                continue
            body += f'<circle cx="{x:.0f}" cy="{rng.uniform(0, h):.0f}" r="{rng.uniform(0.6, 1.8):.1f}" fill="{accent}" opacity="{rng.uniform(0.2, 0.7):.2f}"/>'
    elif name == "sunset":  # dunes
        for i in range(0, h, 40):
            body += f'<rect x="0" y="{i}" width="{w}" height="14" fill="{deep}" opacity="0.12"/>'
    elif name == "ocean":  # swell lines
        for i in range(0, h, 24):
            pts = " ".join(f"{x},{i + 4 * math.sin(x / 18.0 + i):.1f}" for x in range(0, w + 1, 10))
            body += f'<polyline points="{pts}" fill="none" stroke="{edge}" stroke-width="1.2" opacity="0.25"/>'
    else:  # the neon grid
        for x in range(0, w + 1, 41):
            body += f'<rect x="{x}" y="0" width="1.5" height="{h}" fill="{edge}" opacity="0.45"/>'
        for y in range(0, h, 40):
            body += f'<rect x="0" y="{y}" width="{w}" height="1.5" fill="{edge}" opacity="0.45"/>'
    body += f'<rect x="{lane0}" width="{lane1 - lane0}" height="{h}" fill="url(#r)"/>'
    body += f'<rect x="{lane0 + 4}" width="2" height="{h}" fill="{edge}" opacity="0.95"/><rect x="{lane1 - 6}" width="2" height="{h}" fill="{edge}" opacity="0.95"/>'
    for y in range(0, h, 28):
        body += f'<rect x="409" y="{y}" width="2" height="12" fill="{light}" opacity="0.35"/>'
    return svg(w, h, body, defs)


def segment(name, pal):
    edge, light = pal[4], pal[5]
    w, h = 76, 100
    defs = lin("s", [(0, edge, 0.0), (0.5, light, 0.55), (1, edge, 0.0)], x2="1", y2="0")
    body = f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="6" fill="url(#s)"/>'
    body += f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="6" fill="none" stroke="{edge}" stroke-width="1.5" opacity="0.8"/>'
    return svg(w, h, body, defs)


def tile_glow(name, pal):
    return svg(300, 200, '<ellipse cx="150" cy="100" rx="150" ry="100" fill="url(#g)"/>',
               rad("g", [(0, pal[4], 0.8), (0.55, pal[4], 0.25), (1, pal[4], 0)]))


def tile(name, pal, kind):
    light, deep, accent = pal[5], pal[6], pal[7]
    w, h = 220, 130
    main = accent if kind in (7, 8) else light
    defs = lin("t", [(0, "#ffffff", 0.95), (0.35, main, 1), (1, deep, 1)]) + lin("h", [(0, "#ffffff", 0.7), (1, "#ffffff", 0)])
    shapes = {
        1: f'<rect x="8" y="10" width="204" height="110" rx="26" fill="url(#t)"/>',
        2: f'<polygon points="20,65 60,10 160,10 200,65 160,120 60,120" fill="url(#t)"/>',
        3: f'<rect x="8" y="22" width="204" height="86" rx="43" fill="url(#t)"/>',
        4: f'<rect x="8" y="12" width="204" height="46" rx="14" fill="url(#t)"/><rect x="8" y="72" width="204" height="46" rx="14" fill="url(#t)"/>',
        5: f'<polygon points="10,30 110,8 210,30 210,100 110,122 10,100" fill="url(#t)"/>',
        6: f'<ellipse cx="110" cy="65" rx="102" ry="57" fill="url(#t)"/>',
        7: f'<rect x="8" y="10" width="204" height="110" rx="26" fill="url(#t)"/>'
           f'<polygon points="24,65 54,40 54,90" fill="#ffffff" opacity="0.9"/><polygon points="196,65 166,40 166,90" fill="#ffffff" opacity="0.9"/>',
        # After a long gap: a ring to land in, so that only the three star tiles show a star.
        8: f'<rect x="8" y="10" width="204" height="110" rx="26" fill="url(#t)"/>'
           f'<ellipse cx="110" cy="65" rx="44" ry="34" fill="none" stroke="#ffffff" stroke-width="9" opacity="0.85"/>'
           f'<ellipse cx="110" cy="65" rx="13" ry="10" fill="#ffffff" opacity="0.85"/>',
    }
    body = shapes[kind]
    body += f'<rect x="26" y="16" width="168" height="22" rx="11" fill="url(#h)"/>'  # gloss on the top
    return svg(w, h, body, defs)


def common():
    out = {}
    out["tile_flash"] = svg(240, 150, '<rect x="4" y="4" width="232" height="142" rx="34" fill="url(#f)"/>',
                            rad("f", [(0, "#ffffff", 1), (0.7, "#ffffff", 0.6), (1, "#ffffff", 0)]))
    star = "110,8 131,62 190,62 142,96 160,152 110,118 60,152 78,96 30,62 89,62"
    out["star_line"] = svg(260, 160,
                           f'<rect x="0" y="62" width="260" height="36" rx="18" fill="url(#l)"/>'
                           f'<g transform="translate(20,0)"><polygon points="{star}" fill="#ffd54a" stroke="#fff3b0" stroke-width="5"/></g>',
                           lin("l", [(0, "#ffd54a", 0), (0.5, "#ffd54a", 0.8), (1, "#ffd54a", 0)], x2="1", y2="0"))
    out["star_particle"] = svg(64, 64, '<polygon points="32,2 40,24 62,24 44,38 51,60 32,46 13,60 20,38 2,24 24,24" fill="#ffffff"/>')
    out["hand"] = svg(220, 220,
                      '<circle cx="110" cy="60" r="46" fill="#ffffff" opacity="0.25"/>'
                      '<rect x="92" y="40" width="36" height="110" rx="18" fill="#ffffff"/>'
                      '<rect x="60" y="110" width="112" height="96" rx="40" fill="#ffffff"/>'
                      '<rect x="128" y="96" width="30" height="60" rx="15" fill="#ffffff"/>'
                      '<rect x="60" y="100" width="30" height="60" rx="15" fill="#ffffff"/>')
    out["headphone"] = svg(420, 420,
                           '<path d="M70 250 A140 140 0 0 1 350 250" fill="none" stroke="#7fd4ff" stroke-width="30" stroke-linecap="round"/>'
                           '<rect x="40" y="230" width="80" height="140" rx="34" fill="#7fd4ff"/>'
                           '<rect x="300" y="230" width="80" height="140" rx="34" fill="#7fd4ff"/>'
                           '<rect x="62" y="256" width="36" height="88" rx="18" fill="#e9f7ff"/>'
                           '<rect x="322" y="256" width="36" height="88" rx="18" fill="#e9f7ff"/>')
    out["loading_bg"] = svg(1080, 1920, '<rect width="1080" height="1920" fill="url(#b)"/>',
                            lin("b", [(0, "#0b1030", 1), (1, "#1c0b33", 1)]))
    return out


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "content/art"
    os.makedirs(out_dir, exist_ok=True)
    files = common()
    files.update(menuart.pictures())
    for name, pal in SETS.items():
        files[f"bg_{name}"] = background(name, pal)
        files[f"road_{name}"] = road(name, pal)
        files[f"segment_{name}"] = segment(name, pal)
        files[f"tile_glow_{name}"] = tile_glow(name, pal)
        for kind in range(1, 9):
            files[f"tile_{name}_{kind}"] = tile(name, pal, kind)
    for stem, text in files.items():
        with open(os.path.join(out_dir, stem + ".svg"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
