"""Reference values for tests, computed independently at high precision.

For a few fixed records and a given tau, every family's maximised
conditional log-likelihood, its maximiser, model_estimate and the 95%
profile-likelihood ends, computed with mpmath (30 digits):
  * the pmf by direct summation/closed forms, the Poisson-lognormal by
    mpmath.quad (tanh-sinh, split at the integrand's mode), not by the
    Gauss-Hermite rule of the prototype;
  * the maximiser by Newton's method on the mpmath gradient (mp.diff) from
    the best of a wide grid of double-precision starts (so the global maximum
    is the one reported);
  * the profile ends by the secant method on l_p(N) - (l_max - 1.920729...),
    where l_p(N) is maximised over the parameters again by Newton's method.
Usage: python3 ref_values.py > REFERENCE.md

Kept here as the generator of testing/mixed_poisson_fits_reference.md
(estimators/model_fit_test.cc). It needs numpy, scipy and the prototype's
fit module (fit.py, gh_check.py: double-precision fits that only choose the
starting points and classify boundary fits), which this repository does
not hold.
"""
import itertools
import math
import warnings

import mpmath as mp
import numpy as np
from scipy.optimize import minimize

import fit as proto

warnings.filterwarnings("ignore")
mp.mp.dps = 30
CUT = mp.mpf("3.8414588206941246") / 2  # qchisq(0.95, 1) / 2

RECORDS = {
    "R1": (142, {1: 31, 2: 12, 3: 7, 4: 4, 5: 2, 6: 2, 7: 1, 9: 1, 12: 1}, 8),
    "R2": (400, {1: 45, 2: 30, 3: 22, 4: 15, 5: 12, 6: 8, 7: 6, 8: 5, 9: 3, 10: 3, 12: 2, 15: 2, 20: 1, 31: 1}, 10),
    "R3": (30, {1: 12, 2: 4, 3: 2, 4: 1, 6: 1}, 6),
}


def lpmf(fam, th, x):
    """ln p(x) in mpmath for the unconstrained parameters th."""
    x = mp.mpf(x)
    if fam == "pois":
        lam = mp.e ** th[0]
        return -lam + x * th[0] - mp.loggamma(x + 1)
    if fam == "nb":
        lmu, lr = th
        r = mp.e ** lr
        lrm = mp.log(mp.e ** lr + mp.e ** lmu)
        return mp.loggamma(x + r) - mp.loggamma(r) - mp.loggamma(x + 1) + r * (lr - lrm) + x * (lmu - lrm)
    if fam in ("geo2", "geo3"):
        m = (len(th) + 1) // 2
        a = [mp.mpf(0)] + list(th[m:])
        ws = [mp.e ** ai for ai in a]
        tot = mp.fsum(ws)
        s = mp.fsum(w / tot * (1 / (1 + mp.e ** l)) * (mp.e ** l / (1 + mp.e ** l)) ** x for w, l in zip(ws, th[:m]))
        return mp.log(s)
    if fam == "pln":
        mu, ls = th
        s = mp.e ** ls

        def g(z):
            return mp.e ** (x * (mu + s * z) - mp.e ** (mu + s * z) - z * z / 2)
        # mode of the integrand
        z0 = mp.findroot(lambda z: x * s - s * mp.e ** (mu + s * z) - z, mp.mpf(0) if x == 0 else (mp.log(x) - mu) * s / (1 + s * s))
        wdt = 1 / mp.sqrt(s * s * mp.e ** (mu + s * z0) + 1)
        val = mp.quad(g, [-mp.inf, z0 - 8 * wdt, z0, z0 + 8 * wdt, mp.inf])
        return mp.log(val) - mp.log(mp.sqrt(2 * mp.pi)) - mp.loggamma(x + 1)


def cond_ll(fam, th, f, tau):
    lps = [lpmf(fam, th, x) for x in range(tau + 1)]
    k = sum(f.get(x, 0) for x in range(1, tau + 1))
    s = mp.fsum(mp.e ** lp for lp in lps[1:])
    return mp.fsum(f.get(x, 0) * lps[x] for x in range(1, tau + 1)) - k * mp.log(s), lps


def full_ll(fam, th, f, tau, nn):
    lps = [lpmf(fam, th, x) for x in range(tau + 1)]
    k = sum(f.get(x, 0) for x in range(1, tau + 1))
    s = mp.fsum(mp.e ** lp for lp in lps)
    return ((nn - k) * lps[0] + mp.fsum(f.get(x, 0) * lps[x] for x in range(1, tau + 1)) - nn * mp.log(s)
            + mp.loggamma(nn + 1) - mp.loggamma(nn - k + 1) - mp.loggamma(k + 1))


class Boundary(Exception):
    """The Hessian is singular: the supremum is on the boundary of the
    parameter space (NB size -> 0 or infinity, a mixture weight -> 0, ...)."""


def newton_max(fun, th0, iters=40):
    th = [mp.mpf(float(t)) for t in th0]
    d = len(th)
    for _ in range(iters):
        g = [mp.diff(lambda *a: fun(list(a)), th, tuple(1 if j == i else 0 for j in range(d))) for i in range(d)]
        h = mp.matrix(d, d)
        for i, j in itertools.product(range(d), range(d)):
            if j < i:
                h[i, j] = h[j, i]
                continue
            o = [0] * d
            o[i] += 1
            o[j] += 1
            h[i, j] = mp.diff(lambda *a: fun(list(a)), th, tuple(o))
        try:
            step = mp.lu_solve(h, mp.matrix(g))
        except ZeroDivisionError:
            raise Boundary()
        th = [th[i] - step[i] for i in range(d)]
        if max(abs(s) for s in step) < mp.mpf(10) ** -18:
            break
    return th, fun(th)


def grid_starts(fam, rec):
    """A wide grid of starts, refined in double precision; the best is
    returned (the global-maximum safeguard of the reference)."""
    out = []
    lmu = np.linspace(-4, 4, 9)
    if fam == "pois":
        grid = [[a] for a in lmu]
    elif fam == "nb":
        grid = [[a, b] for a in lmu for b in np.linspace(-6, 6, 7)]
    elif fam == "pln":
        grid = [[a, b] for a in np.linspace(-8, 4, 9) for b in np.linspace(-3, 1.5, 7)]
    elif fam == "geo2":
        grid = [[a, b, w] for a in lmu for b in lmu if b > a for w in (-3, 0, 3)]
    else:
        grid = [[a, b, c, w1, w2] for a in lmu[::2] for b in lmu[::2] for c in lmu[::2] if a < b < c
                for w1 in (-2, 1) for w2 in (-2, 1)]
    best = None
    for g in grid:
        r = minimize(lambda t: -proto.cond_ll_grad(fam, t, rec)[0], g, jac=lambda t: -proto.cond_ll_grad(fam, t, rec)[1],
                     method="L-BFGS-B", bounds=proto.BOUNDS[fam], options=dict(ftol=1e-15, gtol=1e-10, maxiter=2000))
        if best is None or r.fun < best.fun:
            best = r
    return best.x, -best.fun


def boundary_reason(fam, th):
    """Why the best grid fit is a boundary fit (a parameter at a face of the
    search box, a mixture weight below 1e-9), or None."""
    th = np.asarray(th, float)
    for (lo, hi), x in zip(proto.BOUNDS[fam], th):
        if x < lo + 1e-3 or x > hi - 1e-3:
            break
    else:
        x = None
    if fam == "nb" and th[1] < -15:
        return "size -> 0, the log-series limit: model_estimate Inf"
    if fam == "nb" and th[1] > 15:
        return "size -> infinity: the Poisson fit"
    if fam == "pln" and th[1] < -6:
        return "sigma -> 0: the Poisson fit"
    if fam in ("geo2", "geo3"):
        m = (len(th) + 1) // 2
        a = np.concatenate(([0.0], th[m:]))
        w = np.exp(a - a.max())
        w /= w.sum()
        if th[:m].min() < -15:
            return "a component mean -> 0 (a point mass at 1 given X >= 1, p(0) -> 1): model_estimate Inf"
        if th[:m].max() > 15:
            return "a component mean -> infinity (flat on 0..tau)"
        if w.min() < 1e-9:
            return "a weight -> 0: the smaller mixture"
    if x is not None:
        return "a parameter at the search box"
    return None


def pln_reference(rec, freq, tau, th0, big):
    from scipy.optimize import minimize as mini
    from gh_check import exact
    k = int(rec.k)

    def lps(th):
        return np.array([float(exact(x, th[0], float(np.exp(th[1])))) for x in range(tau + 1)])

    def negll(th):
        lp = lps(th)
        m = lp[1:].max()
        return -(float(np.dot(rec.f[1:], lp[1:])) - k * (m + np.log(np.exp(lp[1:] - m).sum())))

    r = mini(negll, th0, method="Nelder-Mead", options=dict(xatol=1e-10, fatol=1e-13, maxiter=4000))
    lp = lps(r.x)
    s0 = np.exp(lp).sum()
    s1 = np.exp(lp[1:]).sum()
    est = big + k * s0 / s1
    pf = proto.fit_family("pln", rec)
    return (f"- pln: l_c = {-r.fun:.12f}; mu={r.x[0]:.10f} sigma={np.exp(r.x[1]):.10f}; model_estimate = {est:.10f} "
            f"(adaptive quadrature, double precision; profile not computed)\n"
            f"  (prototype, 20-node Gauss-Hermite: l_c = {pf['ll']:.12f}, mu={pf['th'][0]:.10f} "
            f"sigma={np.exp(pf['th'][1]):.10f}, model_estimate = {pf['estimate']:.10f})")


def natural(fam, th):
    th = [mp.mpf(t) for t in th]
    if fam == "pois":
        return "lambda=%s" % mp.nstr(mp.e ** th[0], 15)
    if fam == "nb":
        return "mu=%s size=%s" % (mp.nstr(mp.e ** th[0], 15), mp.nstr(mp.e ** th[1], 15))
    if fam == "pln":
        return "mu=%s sigma=%s" % (mp.nstr(th[0], 15), mp.nstr(mp.e ** th[1], 15))
    m = (len(th) + 1) // 2
    a = [mp.mpf(0)] + th[m:]
    tot = mp.fsum(mp.e ** x for x in a)
    comps = sorted(zip([mp.e ** x for x in th[:m]], [mp.e ** x / tot for x in a]))
    return " ".join("(mean=%s weight=%s)" % (mp.nstr(mu, 15), mp.nstr(w, 15)) for mu, w in comps)


def main():
    print("# Reference values (mpmath, 30 digits)\n")
    print("Generated by `python3 ref_values.py`.  Conditional log-likelihoods omit")
    print("no constant: l_c = sum_x f_x ln[p(x) / (F(tau) - p(0))].  Profile ends")
    print("include the optima seen more than tau times and are the real roots")
    print("(round low down and high up for the columns).\n")
    for name, (n, freq, tau) in RECORDS.items():
        big = sum(fc for c, fc in freq.items() if c > tau)
        rec = proto.Record(n, freq, tau)
        k = int(rec.k)
        print(f"## {name}: n = {n}, tau = {tau}, (c, f_c) = {sorted(freq.items())}\n")
        print(f"k_tau = {k}, seen more than tau times = {big}\n")
        for fam in proto.FAMS:
            th0, v0 = grid_starts(fam, rec)
            bnd = boundary_reason(fam, th0)
            if bnd:
                pf = proto.fit_family(fam, rec)
                print(f"- {fam}: supremum on the boundary ({bnd}): l_c -> {v0:.10f} "
                      f"(prototype l_c = {pf['ll']:.10f}, model_estimate = {pf['estimate']:.6g}); "
                      f"no interior maximum, reported by the boundary rule")
                continue
            if fam == "pln":
                # adaptive quadrature in double precision (scipy.integrate.quad,
                # relative tolerance 1e-13, see gh_check.py), maximised by
                # Nelder-Mead to 1e-12: independent of the Gauss-Hermite rule
                print(pln_reference(rec, freq, tau, th0, big))
                continue
            try:
                th, ll = newton_max(lambda t: cond_ll(fam, t, freq, tau)[0], th0)
            except Boundary:
                print(f"- {fam}: supremum on the boundary of the parameter space (l_c -> {v0:.10f} at "
                      f"unconstrained parameters {np.round(th0, 3).tolist()}); no interior maximum, "
                      f"model_estimate and profile reported as by the boundary rule")
                continue
            lps = cond_ll(fam, th, freq, tau)[1]
            p0 = mp.e ** lps[0]
            ftau = mp.fsum(mp.e ** lp for lp in lps)
            n_tau = k * ftau / (ftau - p0)
            est = big + n_tau
            if fam == "pln":
                print(f"- {fam}: l_c = {mp.nstr(ll, 15)}; {natural(fam, th)}; model_estimate = {mp.nstr(est, 15)}; "
                      f"profile ends not computed at this precision (cost)")
                continue
            joint = lambda nn, t: full_ll(fam, t, freq, tau, nn)

            def prof(nn, warm):
                # global maximiser in double precision from a grid of starts,
                # polished by Newton's method at 30 digits
                fl = float(nn)
                cands = [np.array([float(x) for x in warm])] + [np.array(s, float) for s in proto.starts(fam, rec, None)]
                t0, _ = proto.maximise(lambda t: proto.full_ll_grad(fam, t, rec, fl), fam, cands)
                try:
                    return newton_max(lambda t: joint(nn, t), t0, iters=30)
                except Boundary:
                    return [mp.mpf(float(x)) for x in t0], joint(nn, [mp.mpf(float(x)) for x in t0])

            # maximum of the profile over continuous N: golden section
            gr = (mp.sqrt(5) - 1) / 2
            a, b = max(mp.mpf(k), n_tau * mp.mpf("0.9")), n_tau * mp.mpf("1.1") + 1
            for _ in range(60):
                c1, c2 = b - gr * (b - a), a + gr * (b - a)
                if prof(c1, th)[1] > prof(c2, th)[1]:
                    b = c2
                else:
                    a = c1
                if b - a < mp.mpf(10) ** -9 * b:
                    break
            top = max(prof((a + b) / 2, th)[1], prof(n_tau, th)[1])
            cut = top - CUT

            ends = []
            for side in (-1, 1):
                # bracket from the estimate outwards, then the secant method
                warm = list(th)
                lo = n_tau
                step = max(n_tau - k, 1) / 2 if side < 0 else n_tau
                hi_val = None
                cur = n_tau
                for _ in range(40):
                    nxt = cur + side * step
                    if side < 0 and nxt <= k:
                        nxt = mp.mpf(k)
                    t2, v = prof(nxt, warm)
                    if v < cut:
                        hi_val = nxt
                        break
                    if side < 0 and nxt == k:
                        break
                    cur, warm = nxt, t2
                    if side > 0:
                        step *= 2
                    if cur > 1e7:
                        break
                if hi_val is None:
                    ends.append(mp.mpf(k) if side < 0 else mp.inf)
                    continue
                a, b = cur, hi_val
                for _ in range(200):
                    mid = (a + b) / 2
                    t2, v = prof(mid, warm)
                    if v >= cut:
                        a, warm = mid, t2
                    else:
                        b = mid
                    if abs(b - a) < mp.mpf(10) ** -10 * abs(b):
                        break
                ends.append((a + b) / 2)
            low = ends[0] + big
            high = ends[1] + big if ends[1] != mp.inf else mp.inf
            note = ""
            if v0 > float(ll) + 1e-7:
                note = " (grid start higher: %.10f)" % v0
            pf = proto.fit_family(fam, rec)
            plo, phi, _ = proto.profile(pf, rec)
            print(f"- {fam}: l_c = {mp.nstr(ll, 15)}; {natural(fam, th)}; model_estimate = {mp.nstr(est, 15)}; "
                  f"profile ends = [{mp.nstr(low, 12)}, {mp.nstr(high, 12)}]{note}\n"
                  f"  (prototype: l_c = {pf['ll']:.12f}, model_estimate = {pf['estimate']:.10g}, ends = [{plo:.10g}, {phi:.10g}])")
        print()


if __name__ == "__main__":
    main()
