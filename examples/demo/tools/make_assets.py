#!/usr/bin/env python3
"""Draws the demo's images and sounds and lays out its rooms.

Run from examples/demo: python3 tools/make_assets.py. Everything it writes is committed, so
the demo packs without running it; it is kept to show how the assets were made.
"""
import json
import math
import os
import struct
import wave
import zlib


def png(path, w, h, pixel):
    """Writes an RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(bytes(max(0, min(255, int(v))) for v in pixel(x, y)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def player(frame):
    def px(x, y):
        dx, dy = x - 15.5, y - 15.5
        d = math.hypot(dx, dy)
        if d > 14.5:
            return (0, 0, 0, 0)
        shade = 1 - d / 20
        # a stripe turning with the frame shows the ball rolling
        a = math.atan2(dy, dx) + frame * math.pi / 16
        stripe = abs(math.sin(a * 2)) < 0.25
        r, g, b = (255, 220, 60) if not stripe else (230, 120, 20)
        eye = (abs(dx - 5) < 2 or abs(dx + 5) < 2) and abs(dy + 4) < 2.5
        if eye:
            return (20, 20, 40, 255)
        return (r * shade + 40, g * shade + 30, b * shade, 255)
    return px


def coin(frame):
    squeeze = abs(math.cos(frame * math.pi / 6)) * 0.85 + 0.15

    def px(x, y):
        dx, dy = (x - 7.5) / (7 * squeeze), (y - 7.5) / 7
        d = dx * dx + dy * dy
        if d > 1:
            return (0, 0, 0, 0)
        rim = d > 0.6
        return (200, 160, 20, 255) if rim else (255, 215, 70, 255)
    return px


def enemy(frame):
    def px(x, y):
        dx, dy = x - 15.5, y - 15.5
        d = math.hypot(dx, dy)
        spikes = 11 + 3 * math.cos(math.atan2(dy, dx) * 8 + frame * math.pi / 8)
        if d > spikes:
            return (0, 0, 0, 0)
        if abs(dy + 2) < 2 and abs(abs(dx) - 4) < 2:
            return (255, 255, 255, 255)
        return (180 + 40 * frame, 30, 60, 255)
    return px


def wall(x, y):
    brick_row = y // 8
    offset = 8 if brick_row % 2 else 0
    mortar = y % 8 == 7 or (x + offset) % 16 == 15
    if mortar:
        return (90, 80, 70, 255)
    noise = ((x * 37 + y * 91) % 17) - 8
    return (150 + noise, 70 + noise, 50 + noise, 255)


def door(frame):
    def px(x, y):
        if y < 4 and abs(x - 15.5) > 12 - y * 3:
            return (0, 0, 0, 0)
        edge = x < 3 or x > 28 or y < 3
        glow = 40 * frame
        if edge:
            return (110, 70, 30, 255)
        if abs(x - 23) < 2 and abs(y - 26) < 2:
            return (250, 230, 100, 255)
        return (60 + glow, 140 + glow, 90 + glow, 255)
    return px


def grass(x, y):
    blade = ((x * 13 + y * 7) % 11 == 0) or ((x * 5 + y * 17) % 23 == 0)
    base = 90 + ((x // 8 + y // 8) % 2) * 8
    return (40, base + (40 if blade else 0), 40, 255)


def wav(path, notes):
    rate = 22050
    frames = bytearray()
    for freq, length in notes:
        for i in range(int(rate * length)):
            env = 1 - i / (rate * length)
            frames.extend(struct.pack("<h", int(9000 * env * math.sin(2 * math.pi * freq * i / rate))))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def level(name, caption, layout, creation, next_caption):
    """layout: rows of characters, 32 pixels each. # wall, P player, C coin, E enemy, D door."""
    instances = []
    for row, line in enumerate(layout):
        for col, ch in enumerate(line):
            x, y = col * 32, row * 32
            obj = {"#": "obj_wall", "P": "obj_player", "C": "obj_coin", "E": "obj_enemy",
                   "D": "obj_door"}.get(ch)
            if obj == "obj_coin":
                x, y = x + 8, y + 8
            if obj:
                instances.append({"x": x, "y": y, "object": obj})
    if name == "room_level1":
        instances.append({"x": 0, "y": 0, "object": "obj_controller"})
    room = {
        "name": name,
        "caption": caption,
        "width": len(layout[0]) * 32,
        "height": len(layout) * 32,
        "speed": 30,
        "background_color": 0x402010,
        "creation_code": {"file": "rooms/%s_create.bks" % name},
        "backgrounds": [{"visible": True, "background": "bg_grass"}],
        "views_enabled": True,
        "views": [{"visible": True, "view_width": 640, "view_height": 480,
                   "horizontal_border": 200, "vertical_border": 150, "object": "obj_player"}],
        "instances": instances,
    }
    with open("rooms/%s.json" % name, "w") as f:
        json.dump(room, f, indent=2)
        f.write("\n")
    with open("rooms/%s_create.bks" % name, "w") as f:
        f.write(creation)


def main():
    for i in range(8):
        png("sprites/player_%d.png" % i, 32, 32, player(i))
    for i in range(6):
        png("sprites/coin_%d.png" % i, 16, 16, coin(i))
    for i in range(2):
        png("sprites/enemy_%d.png" % i, 32, 32, enemy(i))
        png("sprites/door_%d.png" % i, 32, 32, door(i))
    png("sprites/wall_0.png", 32, 32, wall)
    png("backgrounds/grass.png", 64, 64, grass)
    wav("sounds/coin.wav", [(880, 0.06), (1320, 0.12)])
    wav("sounds/door.wav", [(440, 0.1), (660, 0.1), (880, 0.2)])

    os.makedirs("rooms", exist_ok=True)
    level("room_level1", "Coin Run - level 1", [
        "##############################",
        "#P...C.......#.......C.......#",
        "#............#...............#",
        "#..######....#....C....####..#",
        "#.......#....#...........#...#",
        "#..C....#.........E......#.C.#",
        "#.......#................#...#",
        "#####...####.....#########...#",
        "#...............C............#",
        "#....C...........E.....C.....#",
        "#..........#####.............#",
        "#...E......#...#.......#######",
        "#..........#.C.#.............#",
        "#....C.....#...#.....C.....D.#",
        "#............................#",
        "##############################",
    ], 'room_caption = "Coin Run - level 1";\r\n', "")
    level("room_level2", "Coin Run - level 2", [
        "########################",
        "#P.........#...........#",
        "#..C...C...#....E......#",
        "#..........#.......C...#",
        "#####..#####...........#",
        "#..........E....####...#",
        "#...C..........#..C#...#",
        "#..............#...#...#",
        "#....#######...#...#...#",
        "#..........#.......E...#",
        "#...C......#...C.....D.#",
        "########################",
    ], 'room_caption = "Coin Run - level 2";\r\n', "")


if __name__ == "__main__":
    main()
