#!/usr/bin/env python3
"""Reference values of the Poisson-lognormal law for
estimators/poisson_lognormal_test.cc and estimators/model_fit_test.cc,
computed with mpmath alone at 30 digits and more.

p(x) = integral over z of e^(x (mu + sigma z) - e^(mu + sigma z)) phi(z) dz / x!

by mpmath's tanh-sinh quadrature (mp.quad) with the interval split at the
mode z* of the integrand (Newton's method on its log-derivative), at
z* -+ 2w, z* -+ 8w (w = (sigma^2 e^(mu + sigma z*) + 1)^-1/2, its width)
and z* -+ 8 (the normal factor's own scale), and infinite tails. Each
value is computed twice, at 30 digits with these breakpoints and at 45
digits with the breakpoints moved by a third of w; the script stops if the
two differ by more than 1e-20 relative.

The fits: the conditional log-likelihood of the counts 1..tau,
  l_c = sum f_x ln p(x) - k_tau ln(p(1) + ... + p(tau)),
in (mu, ln sigma), maximised by Newton's method on central differences
until the step is below 1e-15; the estimate is the
optima seen more than tau times plus k_tau S0 / S1. And the limit of geo2
on record R3, where one component's mean grows without bound: a geometric
law plus a constant on 0..tau, fitted by mp.findroot on its gradient.

    python3 testing/mixed_poisson_reference.py

Needs python3-mpmath; takes a few minutes.
"""
import mpmath as mp

mp.mp.dps = 30


def mode(x, mu, s):
    """The maximiser of g(z) = x (mu + s z) - e^(mu + s z) - z^2 / 2."""
    def dg(z):
        return x * s - s * mp.e ** (mu + s * z) - z

    def ddg(z):
        return -s * s * mp.e ** (mu + s * z) - 1

    z = mp.mpf(0) if x == 0 else (mp.log(x) - mu) * s / (1 + s * s)
    # g' is decreasing and concave: start right of the root.
    while dg(z) > 0:
        z += 1
    for _ in range(200):
        step = dg(z) / ddg(z)
        z -= step
        if abs(step) < mp.mpf(10) ** (-mp.mp.dps + 3):
            break
    return z


def ln_pmf_at(x, mu, s, shift):
    x = mp.mpf(x)
    z0 = mode(x, mu, s)
    w = 1 / mp.sqrt(s * s * mp.e ** (mu + s * z0) + 1)
    top = x * (mu + s * z0) - mp.e ** (mu + s * z0) - z0 * z0 / 2

    def g(z):
        # Far in the tails the integrand is below 10^-1000 of its top: 0
        # (spares mpmath exponentials of numbers with huge exponents).
        t = mu + s * z
        if t > 1000 or abs(z) > 1000:
            return mp.mpf(0)
        return mp.e ** (x * t - mp.e ** t - z * z / 2 - top)

    c = z0 + shift * w
    points = sorted(set([c - 8, c - 8 * w, c - 2 * w, c, c + 2 * w, c + 8 * w, c + 8]))
    value = mp.quad(g, [-mp.inf] + points + [mp.inf])
    return mp.log(value) + top - mp.log(mp.sqrt(2 * mp.pi)) - mp.loggamma(x + 1)


def ln_pmf(x, mu, s):
    mu, s = mp.mpf(mu), mp.mpf(s)
    first = ln_pmf_at(x, mu, s, 0)
    with mp.workdps(45):
        second = ln_pmf_at(x, mu, s, mp.mpf(1) / 3)
    if abs(first - second) > mp.mpf(10) ** -20:
        raise SystemExit("quadratures disagree at x=%s mu=%s sigma=%s: %s" %
                         (x, mu, s, mp.nstr(first - second, 5)))
    return first


# (mu, sigma, counts): spreads from 0.3 to 12, medians e^mu from e^-30 to
# e^4, counts 0, 1, small and up to 100.
PMF_TABLE = [
    ("0", "0.3", [0, 1, 2, 5]),
    ("4.5", "0.3", [0, 1, 60, 100]),
    ("-2", "1.5", [0, 1, 3, 20]),
    ("1", "3", [0, 1, 2, 10, 100]),
    ("-5", "6", [0, 1, 7, 100]),
    ("2", "12", [0, 1, 3, 50, 100]),
    ("-30", "12", [0, 1, 100]),
]

RECORDS = {
    "R1": (142, {1: 31, 2: 12, 3: 7, 4: 4, 5: 2, 6: 2, 7: 1, 9: 1, 12: 1}, 8,
           ("-0.649", "0.2188")),
    "R3": (30, {1: 12, 2: 4, 3: 2, 4: 1, 6: 1}, 6, ("-2.794", "0.7972")),
}


def conditional(f, tau, mu, ls):
    lps = [ln_pmf_at(x, mu, mp.e ** ls, 0) for x in range(1, tau + 1)]
    k = sum(f.get(x, 0) for x in range(1, tau + 1))
    return mp.fsum(f.get(x, 0) * lps[x - 1] for x in range(1, tau + 1)) - k * mp.log(
        mp.fsum(mp.e ** lp for lp in lps))


def fit(f, tau, start):
    fun = lambda th: conditional(f, tau, th[0], th[1])
    h = mp.mpf(10) ** -8
    th = [mp.mpf(start[0]), mp.mpf(start[1])]
    for _ in range(30):
        # Central differences of step 1e-8 at 30 digits: the gradient to
        # about 1e-16, so the maximiser too; l_c at it to about 1e-30.
        def at(i, di, j, dj):
            t = list(th)
            t[i] += di
            t[j] += dj
            return fun(t)
        f0 = fun(th)
        g = [(at(i, h, i, 0) - at(i, -h, i, 0)) / (2 * h) for i in range(2)]
        hess = mp.matrix(2, 2)
        for i in range(2):
            hess[i, i] = (at(i, h, i, 0) - 2 * f0 + at(i, -h, i, 0)) / (h * h)
        hess[0, 1] = hess[1, 0] = (at(0, h, 1, h) - at(0, h, 1, -h) - at(0, -h, 1, h) +
                                   at(0, -h, 1, -h)) / (4 * h * h)
        step = mp.lu_solve(hess, mp.matrix(g))
        th = [th[0] - step[0], th[1] - step[1]]
        if max(abs(step[0]), abs(step[1])) < mp.mpf(10) ** -15:
            break
    return th, fun(th)


def flat_limit(f, tau):
    """geo2 with one mean without bound, given counts up to tau: the
    geometric law of mean m plus a constant c on 0..tau (the second
    component's share over its own mean), maximised in (ln m, ln c)."""
    def ln_p(x, lm, lc):
        m = mp.e ** lm
        return mp.log(m ** x / (1 + m) ** (x + 1) + mp.e ** lc)

    def ll(lm, lc):
        k = sum(f.get(x, 0) for x in range(1, tau + 1))
        return mp.fsum(f.get(x, 0) * ln_p(x, lm, lc) for x in range(1, tau + 1)) - k * mp.log(
            mp.fsum(mp.e ** ln_p(x, lm, lc) for x in range(1, tau + 1)))

    th = mp.findroot([lambda a, b: mp.diff(ll, (a, b), (1, 0)),
                      lambda a, b: mp.diff(ll, (a, b), (0, 1))], (mp.mpf(-0.7), mp.mpf(-4)))
    lm, lc = th[0], th[1]
    k = sum(f.get(x, 0) for x in range(1, tau + 1))
    s1 = mp.fsum(mp.e ** ln_p(x, lm, lc) for x in range(1, tau + 1))
    return ll(lm, lc), mp.e ** lm, k * (s1 + mp.e ** ln_p(0, lm, lc)) / s1


def main():
    print("// ln p(x) of the Poisson-lognormal: mu, sigma, x, ln p(x)")
    for mu, sigma, counts in PMF_TABLE:
        for x in counts:
            print("{%sL, %sL, %d, %sL}," % (mu, sigma, x, mp.nstr(ln_pmf(x, mu, sigma), 22)))
    for name, (n, f, tau, start) in RECORDS.items():
        th, ll = fit(f, tau, start)
        s = mp.e ** th[1]
        ln_p = [ln_pmf_at(x, th[0], s, 0) for x in range(tau + 1)]
        s1 = mp.fsum(mp.e ** lp for lp in ln_p[1:])
        k = sum(f.get(x, 0) for x in range(1, tau + 1))
        above = sum(v for c, v in f.items() if c > tau)
        estimate = above + k * (mp.e ** ln_p[0] + s1) / s1
        print("// %s pln at tau %d: l_c, mu, sigma, estimate" % (name, tau))
        print("%s, %s, %s, %s" % tuple(mp.nstr(v, 22) for v in (ll, th[0], s, estimate)))
    n, f, tau, _ = RECORDS["R3"]
    print("// R3 geo2 at tau %d, one mean without bound: l_c, the other mean, estimate" % tau)
    print("%s, %s, %s" % tuple(mp.nstr(v, 22) for v in flat_limit(f, tau)))


if __name__ == "__main__":
    main()
