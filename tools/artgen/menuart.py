"""The menu's pictures: background, level card, twelve covers (one per catalogue level), best-star
strips for 0 to 3 stars, hot mark, number badge, buttons, counters, tab bar and tab icons, popup
body. The night palette of the play world: deep blue and violet, cyan light, gold accents. Plain
shapes and gradients only, no SVG text (not every renderer draws it): labels are the game's own."""
import math
import random

NIGHT = "#070b1f"
DEEP = "#121a46"
VIOLET = "#2a0f4f"
CYAN = "#7fd4ff"
ICE = "#e9f7ff"
GOLD = "#ffd166"
GOLD_DEEP = "#f0a020"
GREEN = "#2fd67b"
GREEN_DEEP = "#139a55"
ORANGE = "#ff8a3d"
RED = "#ff4d5e"
DIM = "#3a4778"

STAR = [(0.5, 0.0), (0.618, 0.356), (0.995, 0.356), (0.69, 0.576), (0.806, 0.932),
        (0.5, 0.712), (0.194, 0.932), (0.31, 0.576), (0.005, 0.356), (0.382, 0.356)]


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"<defs>{defs}</defs>{body}</svg>\n")


def lin(id_, stops, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<linearGradient id="{id_}" x1="0%" y1="0%" x2="{x2 * 100:g}%" y2="{y2 * 100:g}%">{s}</linearGradient>'


def rad(id_, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<radialGradient id="{id_}" cx="50%" cy="50%" r="50%">{s}</radialGradient>'


def star_points(x, y, size):
    return " ".join(f"{x + px * size:.1f},{y + py * size:.1f}" for px, py in STAR)


def star(x, y, size, fill, stroke=None, width=0, opacity=1.0):
    edge = f' stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{star_points(x, y, size)}" fill="{fill}" opacity="{opacity}"{edge}/>'


def diamond(x, y, w, h):
    """A cut gem: crown and pavilion in two blues with a light facet."""
    top = y + h * 0.32
    return (f'<polygon points="{x + w * 0.2},{y} {x + w * 0.8},{y} {x + w},{top} {x + w / 2},{y + h} {x},{top}" fill="#5ad8ff"/>'
            f'<polygon points="{x},{top} {x + w},{top} {x + w / 2},{y + h}" fill="#2a8fe0"/>'
            f'<polygon points="{x + w * 0.2},{y} {x + w * 0.5},{y} {x + w * 0.35},{top}" fill="#d8f6ff"/>'
            f'<polygon points="{x + w * 0.35},{top} {x + w * 0.65},{top} {x + w / 2},{y + h}" fill="#7fe6ff" opacity="0.8"/>')


def pill(w, h, top, bottom, edge=None, rx=None):
    rx = h / 2 if rx is None else rx
    defs = lin("p", [(0, top, 1), (1, bottom, 1)]) + lin("g", [(0, "#ffffff", 0.45), (1, "#ffffff", 0)])
    body = f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="{rx}" fill="url(#p)"/>'
    body += f'<rect x="{rx * 0.5 + 4}" y="6" width="{w - rx - 8}" height="{h * 0.32:.0f}" rx="{h * 0.16:.0f}" fill="url(#g)"/>'
    if edge:
        body += f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="{rx}" fill="none" stroke="{edge}" stroke-width="3"/>'
    return body, defs


# [SECTION] Screen and card

def background():
    w, h = 1080, 1920
    rng = random.Random("menu")
    defs = lin("sky", [(0, NIGHT, 1), (0.55, DEEP, 1), (1, VIOLET, 1)])
    defs += rad("glow", [(0, CYAN, 0.35), (0.6, CYAN, 0.08), (1, CYAN, 0)])
    body = f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
    body += f'<ellipse cx="540" cy="300" rx="700" ry="420" fill="url(#glow)"/>'
    for _ in range(140):
        body += (f'<circle cx="{rng.uniform(0, w):.0f}" cy="{rng.uniform(0, h):.0f}" r="{rng.uniform(1, 3):.1f}" '
                 f'fill="#ffffff" opacity="{rng.uniform(0.15, 0.6):.2f}"/>')
    # A lane running into the distance at the bottom, as in the game.
    for i in range(14):
        y = h - 40 - (i ** 1.6) * 9
        body += f'<line x1="0" y1="{y:.0f}" x2="{w}" y2="{y:.0f}" stroke="{CYAN}" stroke-width="2" opacity="{0.18 - i * 0.011:.3f}"/>'
    for k in range(-6, 7):
        body += f'<line x1="{540 + k * 40}" y1="{h - 480}" x2="{540 + k * 260}" y2="{h}" stroke="{CYAN}" stroke-width="2" opacity="0.12"/>'
    return svg(w, h, body, defs)


def card():
    w, h = 1000, 230
    defs = lin("c", [(0, "#1b2660", 0.92), (1, "#140d3a", 0.92)], x2=1, y2=0)
    defs += lin("e", [(0, CYAN, 0.9), (1, "#b15cff", 0.6)], x2=1, y2=0)
    body = f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="34" fill="url(#c)"/>'
    body += f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="34" fill="none" stroke="url(#e)" stroke-width="3"/>'
    return svg(w, h, body, defs)


def badge():
    return svg(70, 70, f'<circle cx="35" cy="35" r="32" fill="{GOLD}" stroke="#fff3c4" stroke-width="4"/>')


def hot():
    w, h = 96, 44
    body, defs = pill(w, h, "#ff9a3d", RED)
    return svg(w, h, body, defs)


# [SECTION] Covers, one per catalogue level

COVERS = [
    # name, top, bottom, motif
    ("first_light", "#1a1f5c", "#ff9a5b", "sunrise"),
    ("paper_skyline", "#0e2a4a", "#4f8fd6", "skyline"),
    ("velvet_circuit", "#2a0b3d", "#b03a8c", "circuit"),
    ("midnight_arcade", "#07071f", "#2f1d7a", "arcade"),
    ("glass_horizon", "#052a3a", "#43c6d9", "horizon"),
    ("solar_runner", "#3a1200", "#ff7a1a", "sun"),
    ("pulse_city", "#0b0b2a", "#1fb6a6", "pulse"),
    ("electric_bloom", "#1a0630", "#ff5ed1", "bloom"),
    ("orbit_jump", "#020a24", "#3a56d4", "orbit"),
    ("hyperlane", "#12002a", "#8a2cff", "lanes"),
    ("starfall_rush", "#041226", "#2b6fb3", "starfall"),
    ("zenith_overdrive", "#2a0018", "#ffcc33", "peak"),
]


def motif(kind, rng):
    s = 190
    if kind == "sunrise":
        out = '<circle cx="95" cy="130" r="56" fill="#ffe08a"/>'
        for i in range(9):
            a = math.pi * (i + 0.5) / 9
            out += f'<line x1="{95 - 70 * math.cos(a):.0f}" y1="{130 - 70 * math.sin(a):.0f}" x2="{95 - 92 * math.cos(a):.0f}" y2="{130 - 92 * math.sin(a):.0f}" stroke="#ffe08a" stroke-width="6" stroke-linecap="round"/>'
        return out + '<rect x="0" y="130" width="190" height="60" fill="#1a1f5c" opacity="0.85"/>'
    if kind == "skyline":
        out, x = "", 0
        while x < s:
            bw, bh = rng.randint(16, 34), rng.randint(40, 120)
            out += f'<rect x="{x}" y="{s - bh}" width="{bw}" height="{bh}" fill="#eaf2ff" opacity="0.9"/>'
            out += f'<rect x="{x + 4}" y="{s - bh + 8}" width="{bw - 8}" height="4" fill="#4f8fd6"/>'
            x += bw + 3
        return out
    if kind == "circuit":
        out = ""
        for i in range(7):
            y = 20 + i * 25
            x1 = rng.randint(10, 60)
            x2 = rng.randint(120, 180)
            out += f'<polyline points="{x1},{y} {x1 + 30},{y} {x1 + 45},{y + 15} {x2},{y + 15}" fill="none" stroke="#ffb3e6" stroke-width="4"/>'
            out += f'<circle cx="{x2}" cy="{y + 15}" r="6" fill="#ffffff"/>'
        return out
    if kind == "arcade":
        grid = ["0011111100", "0111111110", "1101111011", "1111111111", "0110000110", "1100000011"]
        out = ""
        for r, row in enumerate(grid):
            for c, v in enumerate(row):
                if v == "1":
                    out += f'<rect x="{25 + c * 14}" y="{45 + r * 14}" width="13" height="13" fill="#7cff6b"/>'
        return out + '<rect x="20" y="150" width="150" height="8" fill="#ff5ed1"/>'
    if kind == "horizon":
        out = '<circle cx="130" cy="80" r="30" fill="#e9fffb" opacity="0.9"/>'
        for i in range(8):
            y = 110 + i * 11
            out += f'<rect x="0" y="{y}" width="190" height="{2 + i}" fill="#c9fff4" opacity="{0.25 + i * 0.08:.2f}"/>'
        return out
    if kind == "sun":
        out = ""
        for i in range(16):
            a = 2 * math.pi * i / 16
            out += f'<polygon points="{95 + 40 * math.cos(a - 0.12):.0f},{95 + 40 * math.sin(a - 0.12):.0f} {95 + 88 * math.cos(a):.0f},{95 + 88 * math.sin(a):.0f} {95 + 40 * math.cos(a + 0.12):.0f},{95 + 40 * math.sin(a + 0.12):.0f}" fill="#ffd23f"/>'
        return out + '<circle cx="95" cy="95" r="42" fill="#fff2a8"/>'
    if kind == "pulse":
        pts = "0,110 40,110 55,110 70,40 88,160 104,80 118,110 190,110"
        return (f'<polyline points="{pts}" fill="none" stroke="#6bffe8" stroke-width="9" stroke-linejoin="round" stroke-linecap="round"/>'
                '<rect x="0" y="150" width="190" height="40" fill="#0b0b2a" opacity="0.5"/>')
    if kind == "bloom":
        out = ""
        for i in range(8):
            a = 2 * math.pi * i / 8
            out += f'<ellipse cx="{95 + 42 * math.cos(a):.0f}" cy="{95 + 42 * math.sin(a):.0f}" rx="30" ry="16" transform="rotate({math.degrees(a):.0f} {95 + 42 * math.cos(a):.0f} {95 + 42 * math.sin(a):.0f})" fill="#ffd0f4" opacity="0.9"/>'
        return out + '<circle cx="95" cy="95" r="22" fill="#fff36b"/>'
    if kind == "orbit":
        return ('<ellipse cx="95" cy="100" rx="82" ry="28" fill="none" stroke="#bcd0ff" stroke-width="5" transform="rotate(-18 95 100)"/>'
                '<circle cx="95" cy="100" r="40" fill="#ffb35c"/><circle cx="82" cy="88" r="12" fill="#ffd9a8" opacity="0.8"/>'
                '<circle cx="168" cy="72" r="10" fill="#ffffff"/>')
    if kind == "lanes":
        out = ""
        for k in range(-4, 5):
            out += f'<line x1="{95 + k * 8}" y1="60" x2="{95 + k * 48}" y2="190" stroke="#e0b8ff" stroke-width="4" opacity="0.85"/>'
        for i in range(5):
            y = 70 + (i ** 1.5) * 11
            out += f'<line x1="0" y1="{y:.0f}" x2="190" y2="{y:.0f}" stroke="#e0b8ff" stroke-width="2" opacity="0.5"/>'
        return out + '<circle cx="95" cy="58" r="16" fill="#ffffff"/>'
    if kind == "starfall":
        out = ""
        for x, y, sz in [(30, 30, 34), (110, 20, 26), (70, 90, 40), (140, 100, 30), (20, 130, 24)]:
            out += f'<line x1="{x + sz / 2 - 30}" y1="{y + sz / 2 - 30}" x2="{x + sz / 2}" y2="{y + sz / 2}" stroke="#bfe9ff" stroke-width="4" opacity="0.6"/>'
            out += star(x, y, sz, GOLD)
        return out
    # peak
    return ('<polygon points="95,25 175,170 15,170" fill="#fff1b8"/><polygon points="95,25 130,88 60,88" fill="#ffffff"/>'
            '<polygon points="95,70 150,170 40,170" fill="#ff7a33" opacity="0.8"/>')


def cover(index):
    name, top, bottom, kind = COVERS[index]
    rng = random.Random(name)
    defs = lin("b", [(0, top, 1), (1, bottom, 1)])
    body = f'<rect width="190" height="190" rx="30" fill="url(#b)"/>'
    body += motif(kind, rng)
    # A thin light edge around the motif.
    body += '<rect x="2" y="2" width="186" height="186" rx="28" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.35"/>'
    return svg(190, 190, body, defs)


# [SECTION] Stars

def stars_strip(earned):
    w, h = 204, 64
    body = ""
    for k in range(3):
        x = 4 + k * 68
        if k < earned:
            body += star(x, 2, 60, GOLD, "#fff3c4", 3)
        else:
            body += star(x, 2, 60, DIM, "#5b6aa8", 3, 0.9)
    return svg(w, h, body)


def rate_stars():
    body = "".join(star(6 + k * 103, 6, 98, GOLD, "#fff3c4", 4) for k in range(5))
    return svg(520, 110, body)


# [SECTION] Buttons, counters, icons

def button_play():
    w, h = 220, 120
    body, defs = pill(w, h, "#5cf29b", GREEN_DEEP, "#b8ffd6")
    body += '<polygon points="92,30 92,90 144,60" fill="#ffffff"/>'
    return svg(w, h, body, defs)


def button_buy():
    w, h = 220, 96
    body, defs = pill(w, h, "#4a3ad8", "#2e1896", "#c2b8ff")
    body += diamond(22, 22, 52, 52)
    return svg(w, h, body, defs)


def video_icon(x, y, s):
    return (f'<rect x="{x}" y="{y + s * 0.18:.0f}" width="{s * 0.68:.0f}" height="{s * 0.64:.0f}" rx="{s * 0.12:.0f}" fill="#ffffff"/>'
            f'<polygon points="{x + s * 0.66:.0f},{y + s * 0.5:.0f} {x + s:.0f},{y + s * 0.22:.0f} {x + s:.0f},{y + s * 0.78:.0f}" fill="#ffffff"/>'
            f'<polygon points="{x + s * 0.24:.0f},{y + s * 0.34:.0f} {x + s * 0.24:.0f},{y + s * 0.66:.0f} {x + s * 0.48:.0f},{y + s * 0.5:.0f}" fill="{ORANGE}"/>')


def button_ad():
    w, h = 220, 72
    body, defs = pill(w, h, "#ffb04d", "#e0601a", "#ffe0b8")
    body += video_icon(24, 14, 44)
    return svg(w, h, body, defs)


def button_free():
    w, h = 230, 96
    body, defs = pill(w, h, "#ffb04d", "#e0601a", "#ffe0b8")
    body += diamond(18, 20, 56, 56)
    return svg(w, h, body, defs)


def wide(top, bottom, edge):
    w, h = 560, 130
    body, defs = pill(w, h, top, bottom, edge)
    return svg(w, h, body, defs)


def counter_pill():
    w, h = 260, 96
    return svg(w, h, f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="46" fill="#0b1030" opacity="0.75" stroke="{CYAN}" stroke-width="3"/>')


def icon_star():
    return svg(70, 70, star(3, 3, 64, GOLD, "#fff3c4", 3))


def icon_diamond():
    return svg(70, 70, diamond(4, 8, 62, 56))


def icon_rate():
    defs = lin("r", [(0, "#ff7a9c", 1), (1, "#d1245a", 1)])
    body = '<circle cx="48" cy="48" r="45" fill="url(#r)" stroke="#ffd0dc" stroke-width="3"/>'
    body += '<path d="M48 76 C20 56 18 34 32 28 C40 24 46 30 48 35 C50 30 56 24 64 28 C78 34 76 56 48 76 Z" fill="#ffffff"/>'
    return svg(96, 96, body, defs)


def close():
    body = f'<circle cx="50" cy="50" r="44" fill="{RED}" stroke="#ffd0d5" stroke-width="4"/>'
    body += '<path d="M34 34 L66 66 M66 34 L34 66" stroke="#ffffff" stroke-width="10" stroke-linecap="round"/>'
    return svg(100, 100, body)


def popup():
    w, h = 900, 820
    defs = lin("b", [(0, "#1f2b70", 1), (1, "#170c40", 1)]) + lin("e", [(0, CYAN, 1), (1, "#b15cff", 1)])
    body = f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="48" fill="url(#b)" stroke="url(#e)" stroke-width="6"/>'
    return svg(w, h, body, defs)


def tabbar():
    w, h = 1080, 210
    defs = lin("t", [(0, "#0f1640", 0.96), (1, "#07091f", 1)])
    body = f'<rect width="{w}" height="{h}" fill="url(#t)"/><rect width="{w}" height="4" fill="{CYAN}" opacity="0.7"/>'
    return svg(w, h, body, defs)


def tab_on():
    w, h = 340, 190
    defs = rad("h", [(0, CYAN, 0.45), (0.7, CYAN, 0.12), (1, CYAN, 0)])
    body = f'<rect x="10" y="10" width="{w - 20}" height="{h - 20}" rx="36" fill="url(#h)"/>'
    body += f'<rect x="110" y="4" width="120" height="8" rx="4" fill="{CYAN}"/>'
    return svg(w, h, body, defs)


def tab_icon(kind, on):
    c = CYAN if on else "#6a78a8"
    a = GOLD if on else "#8a96c0"
    if kind == "level":  # a note
        body = (f'<rect x="62" y="14" width="12" height="64" fill="{c}"/><path d="M74 14 C90 22 98 30 96 46 C92 36 84 32 74 32 Z" fill="{c}"/>'
                f'<ellipse cx="52" cy="80" rx="24" ry="18" fill="{a}"/>')
    elif kind == "shop":  # a ball with a shine
        body = f'<circle cx="55" cy="55" r="42" fill="{c}"/><circle cx="40" cy="40" r="14" fill="#ffffff" opacity="0.7"/><path d="M18 62 Q55 86 92 62" fill="none" stroke="{a}" stroke-width="6"/>'
    else:  # a gear
        teeth = ""
        for i in range(8):
            ang = 360 * i / 8
            teeth += f'<rect x="48" y="8" width="14" height="22" rx="3" fill="{c}" transform="rotate({ang:.0f} 55 55)"/>'
        body = teeth + f'<circle cx="55" cy="55" r="32" fill="{c}"/><circle cx="55" cy="55" r="13" fill="#0b1030"/><circle cx="55" cy="55" r="6" fill="{a}"/>'
    return svg(110, 110, body)


def pictures():
    out = {
        "menu_bg": background(),
        "menu_card": card(),
        "menu_badge": badge(),
        "menu_hot": hot(),
        "menu_rate_stars": rate_stars(),
        "menu_btn_play": button_play(),
        "menu_btn_buy": button_buy(),
        "menu_btn_ad": button_ad(),
        "menu_btn_free": button_free(),
        "menu_btn_green": wide("#5cf29b", GREEN_DEEP, "#b8ffd6"),
        "menu_btn_grey": wide("#56638f", "#2f3a66", "#b8c4ea"),
        "menu_pill": counter_pill(),
        "menu_close": close(),
        "menu_popup": popup(),
        "menu_tabbar": tabbar(),
        "menu_tab_on": tab_on(),
        "icon_star": icon_star(),
        "icon_diamond": icon_diamond(),
        "icon_rate": icon_rate(),
    }
    for k in range(len(COVERS)):
        out[f"menu_cover_{k + 1}"] = cover(k)
    for n in range(4):
        out[f"menu_stars_{n}"] = stars_strip(n)
    for kind in ("level", "shop", "setting"):
        out[f"icon_{kind}_on"] = tab_icon(kind, True)
        out[f"icon_{kind}_off"] = tab_icon(kind, False)
    return out
