#!/usr/bin/env python3
"""Writes numerics/elementary_tables.h and numerics/elementary_tables.cpp: the polynomial
coefficients, split constants and tables of the elementary functions, as exact hexadecimal
doubles. Needs mpmath; run it from the repository root after changing a degree or a range:

    python3 numerics/generate_tables.py

Every polynomial is fitted by weighted least squares on Chebyshev nodes (close to minimax),
its coefficients rounded to doubles, and the error of the rounded polynomial is printed, so
a change can be checked before the functions' own tests run.
"""
import os
import sys

import mpmath as mp

mp.mp.prec = 320
HERE = os.path.dirname(os.path.abspath(__file__))


def rn(x):
    """x rounded to the nearest double."""
    return float(mp.mpf(x))


def hexf(x):
    x = float(x)
    if x == 0.0:
        return "0.0"
    return x.hex()


def bits(d):
    import struct
    return struct.unpack("<Q", struct.pack("<d", d))[0]


def from_bits(b):
    import struct
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def round_to_multiple(x, quantum):
    return mp.nint(x / quantum) * quantum


def split_bits(x, parts, first_bits):
    """x as a sum of doubles: `parts - 1` pieces of first_bits significant bits each, then
    the rest rounded to a double."""
    out = []
    rest = mp.mpf(x)
    for _ in range(parts - 1):
        e = int(mp.floor(mp.log(abs(rest), 2)))
        quantum = mp.mpf(2) ** (e - first_bits + 1)
        piece = round_to_multiple(rest, quantum)
        out.append(rn(piece))
        rest -= piece
    out.append(rn(rest))
    return out


def fit(f, a, b, degree, weight, points=300):
    """Coefficients c0..c_degree of p(u) minimising max |weight(u) (f(u) - p(u))| roughly:
    least squares on Chebyshev nodes of [a, b] with the weight, refined by Lawson's
    reweighting towards the minimax solution."""
    nodes = [(a + b) / 2 + (b - a) / 2 * mp.cos(mp.pi * (k + mp.mpf(0.5)) / points)
             for k in range(points)]
    lawson = [mp.mpf(1)] * points
    coeffs = None
    for _ in range(25):
        rows = []
        rhs = []
        for u, l in zip(nodes, lawson):
            w = weight(u) * mp.sqrt(l)
            rows.append([w * u ** j for j in range(degree + 1)])
            rhs.append(w * f(u))
        A = mp.matrix(rows)
        y = mp.matrix(rhs)
        coeffs = mp.lu_solve(A.T * A, A.T * y)
        errs = [abs(weight(u) * (f(u) - sum(coeffs[j] * u ** j for j in range(degree + 1))))
                for u in nodes]
        total = sum(l * e for l, e in zip(lawson, errs))
        lawson = [l * e / total for l, e in zip(lawson, errs)]
        lawson = [max(l, mp.mpf(10) ** -60) for l in lawson]
    return [coeffs[j] for j in range(degree + 1)]


def fit_rounded(f, a, b, degree, weight, fixed=2):
    """fit() with the coefficients rounded to doubles, the first `fixed` ones one at a time:
    each is rounded, then the higher ones are fitted again to absorb its rounding."""
    coeffs = fit(f, a, b, degree, weight)
    c0 = rn(coeffs[0])
    if fixed == 0 or degree == 0:
        return [c0] + [rn(c) for c in coeffs[1:]]
    rest = fit_rounded(lambda u: (f(u) - c0) / u, a, b, degree - 1,
                       lambda u: weight(u) * abs(u), fixed - 1)
    return [c0] + rest


def max_error(g, a, b, samples=3000):
    worst = mp.mpf(0)
    for k in range(samples + 1):
        u = a + (b - a) * mp.mpf(k) / samples
        worst = max(worst, abs(g(u)))
    return worst


def report(name, err):
    print(f"{name}: max error 2^{float(mp.log(err, 2)):.1f}", file=sys.stderr)


def horner(cs, u):
    acc = mp.mpf(0)
    for c in reversed(cs):
        acc = acc * u + mp.mpf(c)
    return acc


# ---- Logarithm ---------------------------------------------------------------------------

LOG_TABLE_BITS = 7
LOG_OFFSET = 0x3FE6000000000000  # 0.6875: the cells cover [0.6875, 1.375)
LOG_CELL_SHIFT = 52 - LOG_TABLE_BITS
LOG_R_MAX = 0.00391  # |z/c - 1| within a cell
LOG_NEAR_ONE = mp.mpf(1) / 16


def log_cell_centre(i):
    return from_bits(LOG_OFFSET + (i << LOG_CELL_SHIFT) + (1 << (LOG_CELL_SHIFT - 1)))


def log_tables():
    rows = []
    for i in range(1 << LOG_TABLE_BITS):
        c = mp.mpf(log_cell_centre(i))
        invc = rn(1 / c)
        logc = mp.log(c)
        hi = rn(round_to_multiple(logc, mp.mpf(2) ** -42))
        lo = rn(logc - mp.mpf(hi))
        # 1/c to 26 bits, so that its product with a split double is exact, and the rest.
        short = rn(round_to_multiple(1 / c, mp.mpf(2) ** (int(mp.floor(mp.log(1 / c, 2))) - 25)))
        rows.append((invc, hi, lo, short, rn(1 / c - mp.mpf(short))))
    return rows


def log_polynomials():
    r = LOG_R_MAX
    # log1p(r) = r + r^2 P(r) in the cells (absolute error).
    P = fit_rounded(lambda u: (mp.log1p(u) - u) / u ** 2, -r, r, 4, lambda u: u ** 2)
    P = [rn(c) for c in P]
    report("log cells", max_error(lambda u: u + u ** 2 * horner(P, u) - mp.log1p(u), -r, r))
    # log1p(r) = r + r^2 Q(r) near 1 (relative error).
    h = LOG_NEAR_ONE
    Q = fit_rounded(lambda u: (mp.log1p(u) - u) / u ** 2, -h, h, 10, lambda u: abs(u))
    Q = [rn(c) for c in Q]
    report("log near 1", max_error(
        lambda u: (u + u ** 2 * horner(Q, u)) / mp.log1p(u) - 1 if u else 0, -h, h))
    # pow: log1p(r) = r - r^2/2 + r^3 R(r), relative to r.
    R = fit_rounded(lambda u: (mp.log1p(u) - u + u ** 2 / 2) / u ** 3, -r, r, 6, lambda u: u ** 2)
    R = [rn(c) for c in R]
    report("pow log", max_error(
        lambda u: (u - u ** 2 / 2 + u ** 3 * horner(R, u) - mp.log1p(u)) / u if u else 0, -r, r))
    return P, Q, R


# ---- Exponential -------------------------------------------------------------------------

EXP_TABLE_BITS = 7


def exp_tables():
    n = 1 << EXP_TABLE_BITS
    rows = []
    for j in range(n):
        t = mp.mpf(2) ** (mp.mpf(j) / n)
        hi = rn(t)
        rows.append((hi, rn(t - mp.mpf(hi))))
    return rows


def exp_polynomial():
    r = mp.log(2) / (2 << EXP_TABLE_BITS) * mp.mpf(1.02)
    E = fit_rounded(lambda u: (mp.expm1(u) - u) / u ** 2, -r, r, 4, lambda u: u ** 2)
    E = [rn(c) for c in E]
    report("exp", max_error(lambda u: u + u ** 2 * horner(E, u) - mp.expm1(u), -r, r))
    return E


# ---- Sine, cosine ------------------------------------------------------------------------

def trig_polynomials():
    a = mp.pi / 4 * mp.mpf(1.0001)
    z_max = a * a
    S = fit_rounded(lambda z: (mp.sin(mp.sqrt(z)) - mp.sqrt(z)) / (z * mp.sqrt(z)) if z else mp.mpf(-1) / 6,
            0, z_max, 5, lambda z: z)
    S = [rn(c) for c in S]
    report("sin", max_error(
        lambda x: (x + x ** 3 * horner(S, x * x)) / mp.sin(x) - 1 if x else 0, 0, a))
    C = fit_rounded(lambda z: (mp.cos(mp.sqrt(z)) - 1 + z / 2) / z ** 2 if z else mp.mpf(1) / 24,
            0, z_max, 5, lambda z: z * z)
    C = [rn(c) for c in C]
    report("cos", max_error(
        lambda x: (1 - x * x / 2 + x ** 4 * horner(C, x * x)) / mp.cos(x) - 1, 0, a))
    return S, C


# ---- Arctangent --------------------------------------------------------------------------

ATAN_FIRST_EXPONENT = -5  # cells cover [2^-5, 2^6); below, t = x
ATAN_BINADES = 11
ATAN_CELL_BITS = 4


def atan_tables():
    rows = []
    for e in range(ATAN_FIRST_EXPONENT, ATAN_FIRST_EXPONENT + ATAN_BINADES):
        for j in range(1 << ATAN_CELL_BITS):
            b = ((1023 + e) << 52) | (j << (52 - ATAN_CELL_BITS)) | (1 << (51 - ATAN_CELL_BITS))
            c = mp.mpf(from_bits(b))
            v = mp.atan(c)
            hi = rn(v)
            rows.append((hi, rn(v - mp.mpf(hi))))
    return rows


def atan_polynomial():
    t = mp.mpf(2) ** ATAN_FIRST_EXPONENT * mp.mpf(1.0001)
    A = fit_rounded(lambda z: (mp.atan(mp.sqrt(z)) - mp.sqrt(z)) / (z * mp.sqrt(z)) if z else mp.mpf(-1) / 3,
            0, t * t, 5, lambda z: z)
    A = [rn(c) for c in A]
    report("atan", max_error(
        lambda x: (x + x ** 3 * horner(A, x * x)) / mp.atan(x) - 1 if x else 0, 0, t))
    return A


# ---- Output ------------------------------------------------------------------------------

def two_over_pi_words(count):
    """Bits of 2/pi after the binary point in 32-bit words, after two words of zeros (so that
    a window may start up to 64 bits before the point)."""
    mp.mp.prec = 32 * count + 64
    v = mp.mpf(2) / mp.pi
    n = int(mp.floor(v * mp.mpf(2) ** (32 * (count - 2))))
    words = [(n >> (32 * (count - 3 - k))) & 0xFFFFFFFF for k in range(count - 2)]
    mp.mp.prec = 320
    return [0, 0] + words


def constant(name, value, comment):
    return f"inline constexpr double {name} = {hexf(value)}; // {comment}\n"


def array(name, values):
    body = ",\n".join("  " + ", ".join(hexf(v) for v in values[k:k + 3])
                      for k in range(0, len(values), 3))
    return f"inline constexpr double {name}[{len(values)}] = {{\n{body},\n}};\n"


def main():
    P, Q, R = log_polynomials()
    E = exp_polynomial()
    S, C = trig_polynomials()
    A = atan_polynomial()
    log_rows = log_tables()
    exp_rows = exp_tables()
    atan_rows = atan_tables()
    pi_words = two_over_pi_words(42)

    ln2_hi = rn(round_to_multiple(mp.log(2), mp.mpf(2) ** -42))
    ln2_lo = rn(mp.log(2) - mp.mpf(ln2_hi))
    n = 1 << EXP_TABLE_BITS
    step = mp.log(2) / n
    step_hi = rn(round_to_multiple(step, mp.mpf(2) ** -42))
    step_lo = rn(step - mp.mpf(step_hi))
    pio2 = split_bits(mp.pi / 2, 4, 33)
    pio2_hi = rn(mp.pi / 2)
    pio2_lo = rn(mp.pi / 2 - mp.mpf(pio2_hi))

    h = []
    h.append("//! \\file Constants and tables of the elementary functions, written by\n"
             "//! numerics/generate_tables.py (exact hexadecimal doubles; do not edit by hand).\n")
    h.append("// clang-format off\n")
    h.append("#ifndef ZOLT_NUMERICS_ELEMENTARY_TABLES_H\n#define ZOLT_NUMERICS_ELEMENTARY_TABLES_H\n\n")
    h.append('#include <cstdint>\n\n#include "numerics/strict_arithmetic.h"\n\nnamespace zolt::numerics::detail {\n\n')
    h.append("// ---- Logarithm ----\n")
    h.append(f"inline constexpr int LOG_TABLE_BITS = {LOG_TABLE_BITS};\n")
    h.append(f"inline constexpr std::uint64_t LOG_OFFSET = 0x{LOG_OFFSET:016x}ULL; // 0.6875\n")
    h.append(constant("LN2_HI", ln2_hi, "ln 2 to 42 bits: k LN2_HI is exact"))
    h.append(constant("LN2_LO", ln2_lo, "ln 2 - LN2_HI"))
    h.append("//! log1p(r) = r + r^2 P(r) in a cell, |r| < 0.0039.\n")
    h.append(array("LOG_P", P))
    h.append("//! log1p(r) = r + r^2 Q(r) near 1, |r| < 1/16.\n")
    h.append(array("LOG_Q", Q))
    h.append("//! log1p(r) = r - r^2 / 2 + r^3 R(r) in a cell, for pow.\n")
    h.append(array("POW_R", R))
    h.append("//! Per cell of centre c: 1/c rounded, log c as a multiple of 2^-42 plus the rest, 1/c to\n"
             "//! 26 bits and 1/c minus that.\n")
    h.append("struct LogCell\n{\n  double invc, logcHi, logcLo, invcShort, invcShortRest;\n};\n")
    h.append(f"extern const LogCell LOG_CELLS[{len(log_rows)}];\n\n")
    h.append("// ---- Exponential ----\n")
    h.append(f"inline constexpr int EXP_TABLE_BITS = {EXP_TABLE_BITS};\n")
    h.append(constant("EXP_STEPS_PER_UNIT", rn(n / mp.log(2)), "128 / ln 2"))
    h.append(constant("EXP_STEP_HI", step_hi, "ln 2 / 128 to 35 bits: k EXP_STEP_HI is exact"))
    h.append(constant("EXP_STEP_LO", step_lo, "ln 2 / 128 - EXP_STEP_HI"))
    h.append("//! expm1(r) = r + r^2 E(r), |r| <= ln 2 / 256.\n")
    h.append(array("EXP_E", E))
    h.append("//! 2^(j/128) as a rounded double and its remainder.\n")
    h.append(f"extern const double EXP_TABLE[{len(exp_rows)}][2];\n\n")
    h.append("// ---- Sine, cosine ----\n")
    h.append(constant("TWO_OVER_PI", rn(2 / mp.pi), "2 / pi"))
    for k, p in enumerate(pio2):
        h.append(constant(f"PIO2_PART{k + 1}", p, "pi/2 in 33-bit pieces, the last one rounded"))
    h.append(constant("PIO2_REST1", rn(mp.pi / 2 - mp.mpf(pio2[0])), "pi/2 - PIO2_PART1 rounded"))
    h.append(constant("PIO2_HI", pio2_hi, "pi / 2 rounded"))
    h.append(constant("PIO2_LO", pio2_lo, "pi / 2 - PIO2_HI"))
    h.append("//! sin x = x + x^3 S(x^2), |x| <= pi/4.\n")
    h.append(array("SIN_S", S))
    h.append("//! cos x = 1 - x^2/2 + x^4 C(x^2), |x| <= pi/4.\n")
    h.append(array("COS_C", C))
    h.append("//! Bits of 2/pi after the point, 32 per word, after two words of zeros.\n")
    h.append(f"extern const std::uint32_t TWO_OVER_PI_WORDS[{len(pi_words)}];\n\n")
    h.append("// ---- Arctangent ----\n")
    h.append(f"inline constexpr int ATAN_FIRST_EXPONENT = {ATAN_FIRST_EXPONENT};\n")
    h.append(f"inline constexpr int ATAN_BINADES = {ATAN_BINADES};\n")
    h.append(f"inline constexpr int ATAN_CELL_BITS = {ATAN_CELL_BITS};\n")
    h.append("//! atan t = t + t^3 A(t^2), |t| <= 2^-5.\n")
    h.append(array("ATAN_A", A))
    h.append("//! atan of each cell's centre, rounded and its remainder.\n")
    h.append(f"extern const double ATAN_CELLS[{len(atan_rows)}][2];\n\n")
    h.append("} // namespace zolt::numerics::detail\n\n#endif\n")

    c = []
    c.append("// Written by numerics/generate_tables.py; do not edit by hand.\n// clang-format off\n")
    c.append('#include "numerics/elementary_tables.h"\n\nnamespace zolt::numerics::detail {\n\n')
    c.append(f"const LogCell LOG_CELLS[{len(log_rows)}] = {{\n")
    for row in log_rows:
        c.append("  { " + ", ".join(hexf(v) for v in row) + " },\n")
    c.append("};\n\n")
    c.append(f"const double EXP_TABLE[{len(exp_rows)}][2] = {{\n")
    for row in exp_rows:
        c.append("  { " + ", ".join(hexf(v) for v in row) + " },\n")
    c.append("};\n\n")
    c.append(f"const std::uint32_t TWO_OVER_PI_WORDS[{len(pi_words)}] = {{\n")
    for k in range(0, len(pi_words), 6):
        c.append("  " + ", ".join(f"0x{w:08x}u" for w in pi_words[k:k + 6]) + ",\n")
    c.append("};\n\n")
    c.append(f"const double ATAN_CELLS[{len(atan_rows)}][2] = {{\n")
    for row in atan_rows:
        c.append("  { " + ", ".join(hexf(v) for v in row) + " },\n")
    c.append("};\n\n} // namespace zolt::numerics::detail\n")

    with open(os.path.join(HERE, "elementary_tables.h"), "w") as f:
        f.write("".join(h))
    with open(os.path.join(HERE, "elementary_tables.cpp"), "w") as f:
        f.write("".join(c))


if __name__ == "__main__":
    main()
