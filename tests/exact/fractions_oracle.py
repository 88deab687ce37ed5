#!/usr/bin/env python3
"""Exact results from Python's fractions module, the oracle of the exact library's tests.

Reads one case per line from stdin: an operation name and its operands, each matrix written as
rows separated by '|' and entries by ',' (entries "p/q" or "p"), the number k for Power.
Writes one line per case: the result in the same notation, a number, or "refused".
"""
import sys
from fractions import Fraction


def parse_matrix(text):
    if text == "-":
        return []
    return [[Fraction(x) for x in row.split(",")] for row in text.split("|")]


def show_matrix(m, cols=None):
    if not m:
        return "-"
    return "|".join(",".join(str(x) for x in row) for row in m)


def triangular(a):
    """The hand computation's order: diagonal pivot, exchanged only at an exact zero with the
    first lower row that has a non-zero entry; a column without one is passed over."""
    t = [row[:] for row in a]
    n = len(t)
    exchanges = 0
    for k in range(n - 1):
        if t[k][k] == 0:
            r = next((r for r in range(k + 1, n) if t[r][k] != 0), None)
            if r is None:
                continue
            t[k], t[r] = t[r], t[k]
            exchanges += 1
        for p in range(k + 1, n):
            f = t[p][k] / t[k][k]
            t[p] = [x - f * y for x, y in zip(t[p], t[k])]
    return t, exchanges


def determinant(a):
    t, exchanges = triangular(a)
    d = Fraction(1)
    for i in range(len(t)):
        d *= t[i][i]
    return -d if exchanges % 2 else d


def lu(a):
    n = len(a)
    u = [row[:] for row in a]
    l = [[Fraction(int(i == j)) for j in range(n)] for i in range(n)]
    for k in range(n - 1):
        if u[k][k] == 0:
            if any(u[p][k] != 0 for p in range(k + 1, n)):
                return None
            continue
        for p in range(k + 1, n):
            f = u[p][k] / u[k][k]
            l[p][k] = f
            u[p] = [x - f * y for x, y in zip(u[p], u[k])]
    return l, u


def rref(a):
    m = [row[:] for row in a]
    rows = len(m)
    cols = len(m[0]) if rows else 0
    r = 0
    pivots = []
    for c in range(cols):
        p = next((p for p in range(r, rows) if m[p][c] != 0), None)
        if p is None:
            continue
        m[r], m[p] = m[p], m[r]
        pivot = m[r][c]
        m[r] = [x / pivot for x in m[r]]
        for i in range(rows):
            if i != r and m[i][c] != 0:
                f = m[i][c]
                m[i] = [x - f * y for x, y in zip(m[i], m[r])]
        pivots.append(c)
        r += 1
        if r == rows:
            break
    return m, pivots


def solve(a, b):
    n = len(a)
    m = len(b[0])
    aug = [a[i][:] + b[i][:] for i in range(n)]
    reduced, pivots = rref(aug)
    if pivots[:n] != list(range(n)):
        return None
    return [row[n:] for row in reduced[:n]]


def inverse(a):
    n = len(a)
    ident = [[Fraction(int(i == j)) for j in range(n)] for i in range(n)]
    return solve(a, ident)


def multiply(a, b):
    return [[sum((a[i][k] * b[k][j] for k in range(len(b))), Fraction(0))
             for j in range(len(b[0]))] for i in range(len(a))]


def null_space(a):
    reduced, pivots = rref(a)
    cols = len(a[0])
    free = [c for c in range(cols) if c not in pivots]
    basis = [[Fraction(0)] * len(free) for _ in range(cols)]
    for k, f in enumerate(free):
        basis[f][k] = Fraction(1)
        for i, c in enumerate(pivots):
            basis[c][k] = -reduced[i][f]
    return basis


def power(a, k):
    n = len(a)
    if k < 0:
        a = inverse(a)
        k = -k
    result = [[Fraction(int(i == j)) for j in range(n)] for i in range(n)]
    for _ in range(k):
        result = multiply(result, a)
    return result


def run(line):
    parts = line.split()
    op = parts[0]
    a = parse_matrix(parts[1])
    if op == "Determinant":
        return str(determinant(a))
    if op == "Triangular":
        return show_matrix(triangular(a)[0])
    if op == "DecomposeLU":
        result = lu(a)
        return "refused" if result is None else show_matrix(result[0]) + " " + show_matrix(result[1])
    if op == "Inverse":
        if determinant(a) == 0:
            return "refused"
        return show_matrix(inverse(a))
    if op == "Solve":
        x = solve(a, parse_matrix(parts[2]))
        return "refused" if x is None else show_matrix(x)
    if op == "Multiply":
        return show_matrix(multiply(a, parse_matrix(parts[2])))
    if op == "ReducedRowEchelonForm":
        return show_matrix(rref(a)[0])
    if op == "Rank":
        return str(len(rref(a)[1]))
    if op == "NullSpace":
        basis = null_space(a)
        return show_matrix(basis) + " " + str(len(basis[0]) if basis else 0)
    if op == "Power":
        k = int(parts[2])
        if k < 0 and determinant(a) == 0:
            return "refused"
        return show_matrix(power(a, k))
    raise ValueError(op)


for line in sys.stdin:
    line = line.strip()
    if line:
        print(run(line))
