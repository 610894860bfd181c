#!/usr/bin/env python3
"""Writes badge.txt: a round badge in stitch text (units of 0.1 mm) - a
tatami fill, a satin border and a running-stitch star on top."""
import math

lines = ["# a round badge: tatami fill, satin border, running-stitch star", "units=10"]


def stitch(x, y, kinds="", colour=0):
    text = f"{round(x)} {round(y)}"
    if kinds:
        text += " " + kinds
    if colour:
        text += f" color={colour}"
    lines.append(text)


def travel(x, y, colour):
    """Cuts the thread, changes to the next colour and moves to (x, y)."""
    stitch(x, y, "jump", colour - 1)
    stitch(x, y, "trim", colour - 1)
    stitch(x, y, "color", colour)


# Fill: rows 0.4 mm apart inside a circle of 22 mm, stitches up to 3.5 mm,
# the needle points of each row shifted by a third of a stitch (tatami).
fill_radius, row, length = 220.0, 4.0, 35.0
y = -fill_radius + row / 2
forward = True
index = 0
while y < fill_radius:
    half = math.sqrt(fill_radius * fill_radius - y * y)
    shift = (index % 3) * length / 3
    xs = [-half]
    x = -half + shift + length
    while x < half:
        xs.append(x)
        x += length
    xs.append(half)
    if not forward:
        xs.reverse()
    for x in xs:
        stitch(x, y)
    forward = not forward
    index += 1
    y += row

# Border: satin between 21.5 and 25 mm, the outer points 0.4 mm apart.
inner, outer = 215.0, 250.0
steps = int(2 * math.pi * outer / 4.0)
travel(outer, 0.0, 1)
stitch(outer, 0.0, "", 1)
for i in range(steps + 1):
    a = 2 * math.pi * i / steps
    r = outer if i % 2 == 0 else inner
    stitch(r * math.cos(a), r * math.sin(a), "", 1)

# A five-pointed star in running stitch, 2.5 mm stitches.
points = []
for i in range(11):
    a = -math.pi / 2 + math.pi * i / 5
    r = 150.0 if i % 2 == 0 else 60.0
    points.append((r * math.cos(a), r * math.sin(a)))
travel(points[0][0], points[0][1], 2)
stitch(points[0][0], points[0][1], "", 2)
for (x0, y0), (x1, y1) in zip(points, points[1:]):
    n = max(1, round(math.hypot(x1 - x0, y1 - y0) / 25.0))
    for k in range(1, n + 1):
        stitch(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n, "", 2)

with open("badge.txt", "w") as out:
    out.write("\n".join(lines) + "\n")
