#!/usr/bin/env python3
"""Shortest walk costs on a grid, from networkx's Dijkstra. The first line is
"ROWS COLS", then ROWS lines of COLS characters ('.' walkable, '#' wall);
then one query per line "SX SZ EX EZ" (cell indices). Moves go to the eight
neighbours, 10 straight and 14 diagonal, never into a wall (the start may be
one). Prints the cost or "none" per query.
"""
import sys

import networkx as nx


def main():
    lines = sys.stdin.read().split("\n")
    rows, cols = map(int, lines[0].split())
    cells = lines[1 : 1 + rows]
    g = nx.DiGraph()
    for x in range(rows):
        for z in range(cols):
            for dx in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    nx_, nz = x + dx, z + dz
                    if (dx or dz) and 0 <= nx_ < rows and 0 <= nz < cols and cells[nx_][nz] == ".":
                        g.add_edge((x, z), (nx_, nz), weight=14 if dx and dz else 10)
    for q in lines[1 + rows :]:
        if not q.strip():
            continue
        sx, sz, ex, ez = map(int, q.split())
        try:
            print(nx.dijkstra_path_length(g, (sx, sz), (ex, ez)))
        except (nx.NetworkXNoPath, nx.NodeNotFound):
            print("none")


main()
