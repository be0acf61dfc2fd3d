#!/usr/bin/env python3
"""Prints src/arithmetic/trigonometric_tables.h: the coefficients of the
extended sine, cosine and arc tangent kernels (Sollya's fpminimax, each
coefficient a 64-bit extended value, and Sollya's supnorm as the bound), and
the tables of sines, cosines and arc tangents at the kernels' breakpoints
(mpmath, each value as a rounded high part and the rounded rest).

    tools/trigonometry_coefficients.py > src/arithmetic/trigonometric_tables.h
"""
import re
import subprocess

import mpmath

mpmath.mp.prec = 17000

# name, function, monomials, fixed part, interval, error kind, what it serves
KERNELS = [
    ("sineNearZero", "sin(x)", [3, 5, 7, 9, 11], "x", "1/8", "relative",
     "sin y = y + y^3 P(y^2) for |y| <= 1/8"),
    ("cosineNearZero", "cos(x)", [4, 6, 8, 10], "1 - x^2/2", "1/8", "relative",
     "cos y = 1 - y^2/2 + y^4 P(y^2) for |y| <= 1/8"),
    ("sineOfStep", "sin(x)", [3, 5, 7], "x", "1/128", "relative",
     "sin t = t + t^3 P(t^2) for |t| <= 1/128"),
    ("cosineOfStepLessOne", "cos(x) - 1", [4, 6], "-x^2/2", "1/128", "absolute",
     "cos t - 1 = -t^2/2 + t^4 P(t^2) for |t| <= 1/128"),
    ("arcTangentNearZero", "atan(x)", [3, 5, 7, 9, 11, 13, 15, 17], "x", "1/8", "relative",
     "atan u = u + u^3 P(u^2) for |u| <= 1/8"),
    ("arcTangentOfStep", "atan(x)", [3, 5, 7, 9], "x", "1/64", "relative",
     "atan t = t + t^3 P(t^2) for |t| <= 1/64"),
]

HEX = re.compile(r"^(-?)0x([0-9a-f]+)(?:\.([0-9a-f]*))?p([-+]?\d+)$")


def parse_hex(text):
    m = HEX.match(text.strip())
    sign, whole, frac, exp = m.group(1), m.group(2), m.group(3) or "", int(m.group(4))
    value = mpmath.mpf(int(whole + frac, 16)) * mpmath.mpf(2) ** (exp - 4 * len(frac))
    return -value if sign else value


def words(value):
    """The x87 words of value, which must be a 64-bit extended value."""
    if value == 0:
        return (0, 0)
    sign = 0x8000 if value < 0 else 0
    m, e = mpmath.frexp(abs(value))  # m in [1/2, 1)
    significand = int(mpmath.ldexp(m, 64))
    assert mpmath.ldexp(significand, e - 64) == abs(value), value
    return (sign | (e - 1 + 16383), significand)


def rounded(value):
    """value rounded to the nearest 64-bit extended value, ties to even."""
    m, e = mpmath.frexp(value)
    scaled = mpmath.ldexp(m, 64)
    n = int(mpmath.nint(scaled))  # nint rounds halves to even
    return mpmath.ldexp(n, e - 64)


def split(value):
    high = rounded(value)
    return high, rounded(value - high)


def sollya(script):
    result = subprocess.run(["sollya", "--nocolor"], input=script, capture_output=True, text=True, check=True)
    return [line for line in result.stdout.splitlines() if line.strip()]


def kernel(name, function, monomials, fixed, bound, kind):
    script = f"""prec = 300!; display = hexadecimal!;
P = fpminimax({function}, [|{",".join(map(str, monomials))}|], [|DE...|], [2^-60;{bound}], {kind}, {fixed});
"""
    for m in monomials:
        script += f"print(coeff(P, {m}));\n"
    script += f"""e = supnorm(P, {function}, [2^-60;{bound}], {kind}, 2^-20);
display = decimal!; print(round(log2(sup(e)), 12, RU));
quit;
"""
    lines = sollya(script)
    coefficients = [parse_hex(line) for line in lines[: len(monomials)]]
    return coefficients, lines[len(monomials)]


def word_text(value):
    sign_exponent, significand = words(value)
    return f"{{0x{sign_exponent:04X}, 0x{significand:016X}}}"


def main():
    out = []
    out.append("#pragma once")
    out.append("")
    out.append("// Printed by tools/trigonometry_coefficients.py; not to be edited by hand.")
    out.append("")
    out.append('#include "arithmetic/extended_float.h"')
    out.append("")
    out.append("namespace tavir::arithmetic::trigonometricTables {")
    out.append("")
    out.append("// As printed, one value or row to a line.")
    out.append("// clang-format off")
    for name, function, monomials, fixed, bound, kind, what in KERNELS:
        coefficients, error = kernel(name, function, monomials, fixed, bound, kind)
        out.append(f"// {what}: the {kind} error of the polynomial")
        out.append(f"// (exact coefficients, exact arithmetic) is below 2^{error}.")
        out.append(f"inline constexpr ExtendedWords {name}[] = {{")
        for c in coefficients:
            out.append(f"    {word_text(c)},  // {mpmath.nstr(c, 22)}")
        out.append("};")
        out.append("")

    half_pi = mpmath.pi / 2
    high, low = split(half_pi)
    out.append("// pi/2 as a rounded high part and the rounded rest.")
    out.append(f"inline constexpr ExtendedWords halfPi[] = {{{word_text(high)}, {word_text(low)}}};")
    out.append("")

    out.append("// sin(j/64) and cos(j/64), each as high part and rest, for j = 8 to 51.")
    out.append("inline constexpr int firstSineStep = 8;")
    out.append("inline constexpr ExtendedWords sineAndCosineAtStep[][4] = {")
    for j in range(8, 52):
        a = mpmath.mpf(j) / 64
        sh, sl = split(mpmath.sin(a))
        ch, cl = split(mpmath.cos(a))
        out.append(f"    {{{word_text(sh)}, {word_text(sl)}, {word_text(ch)}, {word_text(cl)}}},  // j = {j}")
    out.append("};")
    out.append("")

    out.append("// atan(k/32) as high part and rest, for k = 4 to 128.")
    out.append("inline constexpr int firstArcTangentStep = 4;")
    out.append("inline constexpr ExtendedWords arcTangentAtStep[][2] = {")
    for k in range(4, 129):
        h, l = split(mpmath.atan(mpmath.mpf(k) / 32))
        out.append(f"    {{{word_text(h)}, {word_text(l)}}},  // k = {k}")
    out.append("};")
    out.append("")
    out.append("// pi/2 - atan(k/32) as high part and rest, for k = 4 to 8.")
    out.append("inline constexpr ExtendedWords complementOfArcTangentAtStep[][2] = {")
    for k in range(4, 9):
        h, l = split(half_pi - mpmath.atan(mpmath.mpf(k) / 32))
        out.append(f"    {{{word_text(h)}, {word_text(l)}}},  // k = {k}")
    out.append("};")
    out.append("")

    # The medium-range reduction's pieces of pi/2: the first two short enough
    # that their products with a quadrant below 64 are exact.
    first = mpmath.floor(mpmath.ldexp(half_pi, 56)) / mpmath.mpf(2) ** 56
    second = mpmath.floor(mpmath.ldexp(half_pi - first, 112)) / mpmath.mpf(2) ** 112
    third = rounded(half_pi - first - second)
    out.append("// 2/pi rounded, and pi/2 in three pieces: 57 bits, 55 bits, and the next 64 rounded.")
    out.append(f"inline constexpr ExtendedWords twoOverPi = {word_text(rounded(2 / mpmath.pi))};")
    out.append(f"inline constexpr ExtendedWords halfPiPieces[] = {{{word_text(first)}, {word_text(second)}, {word_text(third)}}};")
    out.append("")

    # 2/pi's bits for the large-argument reduction: enough for a window of
    # 256 bits at the largest exponent of the type.
    count = 262
    bits = int(mpmath.floor(mpmath.ldexp(2 / mpmath.pi, 64 * count)))
    out.append(f"// The first {64 * count} bits of the fraction of 2/pi, most significant first.")
    out.append(f"inline constexpr std::uint64_t twoOverPiBits[{count}] = {{")
    row = []
    for i in range(count):
        row.append(f"0x{(bits >> (64 * (count - 1 - i))) & ((1 << 64) - 1):016X},")
        if len(row) == 4 or i == count - 1:
            out.append("    " + " ".join(row))
            row = []
    out.append("};")
    out.append("")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace tavir::arithmetic::trigonometricTables")
    print("\n".join(out))


main()
