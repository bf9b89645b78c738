#!/usr/bin/env python3
"""Writes a tree of 10,000 small text files (200 bytes to 4 KB) in 100 folders
of 100: the payload with the most progress reports per byte. Deterministic."""
import os
import random
import sys

root = sys.argv[1]
rng = random.Random(20240612)
letters = 'abcdefghijklmnopqrstuvwxyz '
for i in range(10000):
    folder = os.path.join(root, f'm{i // 100:02}')
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(200, 4096)
    with open(os.path.join(folder, f'f{i % 100:02}.txt'), 'w') as f:
        f.write(''.join(rng.choice(letters) for _ in range(size)))
