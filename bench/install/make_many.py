#!/usr/bin/env python3
"""Writes a tree of small text files (200 bytes to 4 KB) in folders:
make_many.py ROOT [COUNT [PER_FOLDER]], by default 10,000 files in 100
folders of 100, the payload with the most progress reports per byte.
Deterministic."""
import os
import random
import sys

root = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
per_folder = int(sys.argv[3]) if len(sys.argv) > 3 else 100
rng = random.Random(20240612)
letters = 'abcdefghijklmnopqrstuvwxyz '
for i in range(count):
    folder = os.path.join(root, f'm{i // per_folder:02}')
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(200, 4096)
    with open(os.path.join(folder, f'f{i % per_folder:02}.txt'), 'w') as f:
        f.write(''.join(rng.choice(letters) for _ in range(size)))
