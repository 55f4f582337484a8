#!/usr/bin/env python3
"""Reference values for estimators/sampling_curve_test.cc, computed apart
from the code under test: binomial coefficients as exact integers
(math.comb) up to n = 30000, mpmath's log-gamma at 60 digits above that,
every other step in mpmath at 60 digits, and the delta-method derivatives
(of k_m and of the coverage C_m) by mpmath's numerical differentiation
rather than by formula.

    python3 testing/sampling_curve_reference.py > /tmp/reference.txt

prints the C++ rows the test holds. Needs python3-mpmath.
"""
import math

import mpmath as mp

mp.mp.dps = 60
EXACT_LIMIT = 30000


def miss_chance_ln(n, m, c):
    """ln C(n-m, c) / C(n, c)."""
    if m == 0 or c == 0:
        return mp.mpf(0)
    if m + c > n:
        return -mp.inf
    if n <= EXACT_LIMIT:
        return mp.log(mp.mpf(math.comb(n - m, c))) - mp.log(mp.mpf(math.comb(n, c)))
    return (mp.loggamma(n - m + 1) - mp.loggamma(n - m - c + 1) -
            mp.loggamma(n + 1) + mp.loggamma(n - c + 1))


def f0_of(n, f1, f2):
    a = mp.mpf(n - 1) / n
    if f2 > 0:
        return a * f1 * f1 / (2 * f2)
    return a * f1 * (f1 - 1) / 2


def class_count(classes, c):
    return sum(f for v, f in classes if v == c)


def extrapolated(n, k, f1, f2, t):
    """k_(n+t) as a function of the counts, for differentiation."""
    f0 = f0_of(n, f1, f2)
    if f0 == 0:
        return mp.mpf(k)
    return k + f0 * (1 - (1 - f1 / (n * f0 + f1)) ** t)


def interpolated_coverage(n, classes, m):
    """C_m below n as a function of the class counts, for differentiation."""
    return 1 - sum(f * mp.mpf(c) / n * mp.e ** miss_chance_ln(n - 1, m, c - 1) for c, f in classes)


def extrapolated_coverage(n, f1, f2, t):
    """C_(n+t) as a function of f1 and f2, for differentiation."""
    if f1 == 0:
        return mp.mpf(1)
    den = (n - 1) * f1 + 2 * f2
    a = mp.mpf(1) if den == 0 else mp.mpf((n - 1) * f1) / den
    return 1 - mp.mpf(f1) / n * a ** (t + 1)


def with_count(classes, i, x):
    return [(c, x if j == i else f) for j, (c, f) in enumerate(classes)]


def multinomial_variance(classes, d, s_hat):
    """sum d_c^2 f_c - (sum d_c f_c)^2 / s_hat, the f_c multinomial among s_hat."""
    return (sum(f * d[i] ** 2 for i, (_, f) in enumerate(classes)) -
            sum(f * d[i] for i, (_, f) in enumerate(classes)) ** 2 / s_hat)


def point(n, k, classes, m):
    f1 = class_count(classes, 1)
    f2 = class_count(classes, 2)
    f0 = f0_of(n, f1, f2)
    s_hat = k + f0
    if m < n:
        ratios = {c: mp.e ** miss_chance_ln(n, m, c) for c, _ in classes}  # C(n-c,m)/C(n,m)
        k_m = sum(f * (1 - ratios[c]) for c, f in classes)
        cov = interpolated_coverage(n, classes, m)
        var = sum(f * (1 - ratios[c]) ** 2 for c, f in classes) - k_m ** 2 / s_hat
        # Delta method for C_m: its derivative in each class count, numerically.
        e = [mp.diff(lambda x: interpolated_coverage(n, with_count(classes, i, x), m), f)
             for i, (_, f) in enumerate(classes)]
        return k_m, cov, var, multinomial_variance(classes, e, s_hat)
    t = m - n
    k_m = extrapolated(n, k, f1, f2, t)
    cov = extrapolated_coverage(n, f1, f2, t)
    # C_m from n on: its derivatives in f1 and f2, numerically; none for f1 = 0
    # or n = 1, where it stays where it is.
    cov_by_f1 = cov_by_f2 = 0
    if f1 > 0 and (n - 1) * f1 + 2 * f2 > 0:
        cov_by_f1 = mp.diff(lambda x: extrapolated_coverage(n, x, f2, t), f1)
        cov_by_f2 = mp.diff(lambda x: extrapolated_coverage(n, f1, x, t), f2)
    e = [cov_by_f1 if c == 1 else cov_by_f2 if c == 2 else 0 for c, _ in classes]
    cov_var = multinomial_variance(classes, e, s_hat)
    # Delta method: d_c = d/dk + [c = 1] d/df1 + [c = 2] d/df2, numerically.
    by_k = mp.diff(lambda x: extrapolated(n, x, f1, f2, t), k)
    by_f1 = mp.diff(lambda x: extrapolated(n, k, x, f2, t), f1) if f1 > 0 and t > 0 else 0
    by_f2 = mp.diff(lambda x: extrapolated(n, k, f1, x, t), f2) if f2 > 0 and t > 0 else 0
    d = {c: by_k + (by_f1 if c == 1 else 0) + (by_f2 if c == 2 else 0) for c, _ in classes}
    var = sum(f * d[c] ** 2 for c, f in classes) - sum(f * d[c] for c, f in classes) ** 2 / s_hat
    return k_m, cov, var, cov_var


def fewest(reached, estimate):
    t = max(1, int(mp.ceil(estimate)))
    while reached(t - 1) and t > 1:
        t -= 1
    while not reached(t):
        t += 1
    return t


def efforts(n, k, classes):
    f1 = class_count(classes, 1)
    f2 = class_count(classes, 2)
    f0 = f0_of(n, f1, f2)
    # coverage 0.99
    if f1 == 0:
        c99 = 0
    else:
        den = (n - 1) * f1 + 2 * f2
        a = mp.mpf(1) if den == 0 else mp.mpf((n - 1) * f1) / den
        cov = lambda t: 1 - mp.mpf(f1) / n * a ** (t + 1)
        if cov(0) >= mp.mpf('0.99'):
            c99 = 0
        elif a >= 1:
            c99 = None
        else:
            c99 = fewest(lambda t: cov(t) >= mp.mpf('0.99'),
                         mp.log(mp.mpf('0.01') * n / f1) / mp.log(a) - 1)
    goal = mp.mpf('0.9') * (k + f0)
    if k >= goal:
        g90 = 0
    else:
        q = 1 - f1 / (n * f0 + f1)
        g90 = fewest(lambda t: extrapolated(n, k, f1, f2, t) >= goal,
                     mp.log((k + f0 - goal) / f0) / mp.log(q))
    return c99, g90


def literal(x):
    return mp.nstr(x, 25, min_fixed=-5, max_fixed=5) + "L" if mp.isfinite(x) else "-Infinity"


def complete(n, classes):
    """Adds the class that makes the visits add up to n."""
    rest = n - sum(c * f for c, f in classes)
    return classes + [(rest, 1)] if rest > 0 else classes


CASES = [
    ("n = 10, f1 = 4, f2 = 3", 10, [(1, 4), (2, 3)], [1, 2, 5, 9, 10, 11, 15, 20]),
    ("n = 30000, 13 classes", 30000,
     complete(30000, [(1, 2000), (2, 900), (3, 500), (4, 300), (5, 200), (7, 150), (10, 100),
                      (20, 60), (50, 30), (100, 20), (300, 8), (1000, 3)]),
     [1, 17, 750, 15000, 29000, 29999, 30000, 30001, 45000, 60000]),
    ("n = 30000, all singletons", 30000, [(1, 30000)], [1, 15000, 29999, 30000, 30001, 60000]),
    ("n = 30000, no doubletons", 30000, complete(30000, [(1, 40), (3, 500), (40, 100)]),
     [1, 2000, 29999, 30000, 31000, 60000]),
    ("no singletons", 20, [(2, 4), (3, 4)], [1, 10, 19, 20, 40]),
    ("one restart", 1, [(1, 1)], [1, 2]),
    ("counts short of n", 20, [(1, 3), (2, 2), (3, 1)], [1, 5, 10, 19, 20, 21, 40]),
    ("n = 2^31 - 1", 2**31 - 1,
     complete(2**31 - 1, [(1, 100000), (2, 30000), (7, 1000), (1000, 100), (1000000, 10),
                          (2**30, 1)]),
     [1, 1000, 2**30, 2**31 - 2, 2**31 - 1, 2**31, 2**32 - 2]),
]

LN_MISS = [
    (10, 3, 4), (30000, 1, 1), (30000, 16, 29984), (30000, 17, 17), (30000, 15000, 15000),
    (30000, 14990, 15000), (30000, 14000, 15000), (30000, 100, 200), (30000, 29000, 999),
    (2**31 - 1, 1, 1), (2**31 - 1, 17, 17), (2**31 - 1, 2**30, 2**30 - 5),
    (2**31 - 1, 1000, 1000000), (2**31 - 1, 30, 2**31 - 100), (2**31 - 1, 40000, 2**30),
    (2**31 - 1, 5, 5), (2**31 - 1, 3, 10**9), (30000, 5, 7), (30000, 4, 29980), (30000, 5, 29980),
]


def main():
    print("// LnMissChance: {n, m, c, ln C(n-m, c)/C(n, c)}")
    for n, m, c in LN_MISS:
        print(f"      {{{n}, {m}, {c}, {literal(miss_chance_ln(n, m, c))}}},")
    for name, n, classes, ms in CASES:
        k = sum(f for _, f in classes)
        print(f"// {name}: n = {n}, k = {k}, classes {classes}")
        print("//   {m, k_m, coverage_m, variance of k_m, variance of coverage_m}")
        for m in ms:
            k_m, cov, var, cov_var = point(n, k, classes, m)
            print(f"      {{{m}, {literal(k_m)}, {literal(cov)}, {literal(var)}, {literal(cov_var)}}},")
        c99, g90 = efforts(n, k, classes)
        print(f"//   more restarts for coverage 0.99: {c99}; for 0.9 Chao1: {g90}")


if __name__ == "__main__":
    main()
