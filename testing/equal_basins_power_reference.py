#!/usr/bin/env python3
"""Independent values for the power of the equal-basins test.

Under the alternative (landing chances uniform on the simplex), the k counts
given n are a uniformly random composition of n into k parts. This script
enumerates every composition for small n and k and prints the exact mean
and variance of T = sum c (c - 1), and, for larger n and k, draws random
compositions (seeded) to estimate P(T >= t) for a given threshold t.

  python3 testing/equal_basins_power_reference.py
"""
import itertools
import random
from fractions import Fraction


def compositions(n, k):
    for cuts in itertools.combinations(range(1, n), k - 1):
        bounds = (0,) + cuts + (n,)
        yield [bounds[i + 1] - bounds[i] for i in range(k)]


def exact_moments(n, k):
    values = [sum(c * (c - 1) for c in comp) for comp in compositions(n, k)]
    count = len(values)
    mean = Fraction(sum(values), count)
    var = Fraction(sum(v * v for v in values), count) - mean * mean
    return mean, var


def tail(n, k, t, draws, seed):
    rng = random.Random(seed)
    hits = 0
    for _ in range(draws):
        cuts = sorted(rng.sample(range(1, n), k - 1))
        bounds = [0] + cuts + [n]
        s = sum((bounds[i + 1] - bounds[i]) * (bounds[i + 1] - bounds[i] - 1) for i in range(k))
        hits += s >= t
    return hits / draws


if __name__ == "__main__":
    for n, k in [(10, 3), (12, 5), (20, 4), (16, 8)]:
        mean, var = exact_moments(n, k)
        print(f"n={n} k={k} mean={mean} ({float(mean)!r}) var={var} ({float(var)!r})")
    for n, k, t in [(200, 100, 600), (1000, 300, 8000)]:
        print(f"n={n} k={k} P(T >= {t}) ~ {tail(n, k, t, 200000, 1)}")
