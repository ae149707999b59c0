#!/usr/bin/env python3
"""Reference values for tests/engine/random_generators_test.cpp.

A plain, independent model of the fourteen uniform generators: Python integers reduced to
32-bit two's complement after every operation, Fortran-style integer division (truncation
toward zero) and remainder (sign of the dividend), and single precision emulated by rounding
through struct.pack('f'). Products of two single-precision numbers are exact in a Python
float (24 + 24 bits), so rounding that product once gives the single-precision product.

Regenerate the tables after a deliberate change with
    python3 tests/engine/random_reference.py
and paste the printed rows into the test.
"""

import struct

TWO32 = 1 << 32


def i32(x):
    """Reduce an integer to a signed 32-bit word."""
    x %= TWO32
    return x - TWO32 if x >= 1 << 31 else x


def u32(x):
    return x % TWO32


def f32(x):
    """Round a number to single precision."""
    return struct.unpack('<f', struct.pack('<f', float(x)))[0]


def fdiv(a, b):
    """Integer division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def fmod(a, b):
    """Remainder with the sign of the dividend."""
    return a - fdiv(a, b) * b


def shl(x, s):
    return i32(u32(x) << s)


def shr(x, s):
    """Unsigned right shift."""
    return i32(u32(x) >> s)


def sar(x, s):
    """Arithmetic right shift (Python's >> on negative integers fills with ones)."""
    return i32(x) >> s


def trunc(x):
    return int(x)  # toward zero


def smul(a, b):
    """Single-precision product of two single-precision numbers."""
    return f32(f32(a) * f32(b))


class State:
    def __init__(self):
        self.first_done = False
        self.gseed = -1
        self.seed2 = -1
        self.slot = None
        self.s1 = 2147483562
        self.s2 = 2147483398
        self.streams = {}      # choice -> list of stream dicts
        self.r1_iy = 0
        self.r1_iv = [0] * 33
        self.r2_idum2 = 0
        self.r2_iy = 0
        self.r2_iv = [0] * 33
        self.r3_iff = 0
        self.r3_inext = 0
        self.r3_inextp = 0
        self.r3_ma = [0] * 56
        self.dr = {'x1': -1, 'y1': -1, 'x2': -1, 'y2': -1, 'scale': 0.0}


# ---- StandardUniform ------------------------------------------------------------------------

def standard_uniform(st):
    st.s1 = 40014 * fmod(st.s1, 53668) - 12211 * fdiv(st.s1, 53668)
    if st.s1 < 0:
        st.s1 += 2147483563
    st.s2 = 40692 * fmod(st.s2, 52774) - 3791 * fdiv(st.s2, 52774)
    if st.s2 < 0:
        st.s2 += 2147483399
    z = st.s1 - st.s2
    if z < 1:
        z += 2147483562
    return z * 4.65661305739176e-10


def clock_seed(st, v):
    v = i32(v)
    s1 = i32(shl(v, 16) | sar(v, 16))
    s2 = i32(shl(s1, 4) | sar(s1, 28))
    a = u32(s1)
    if a == 0:
        a = 2147483562
    elif a > 2147483562:
        a = a - 2147483562 if a - 2147483562 <= 2147483562 else u32(a + 172)
    b = u32(s2)
    if b == 0:
        b = 2147483398
    elif b > 2147483398:
        b = b - 2147483398 if b - 2147483398 <= 2147483398 else u32(b + 500)
    st.s1, st.s2 = i32(a), i32(b)


# ---- Choice 1 -------------------------------------------------------------------------------

def congruential(st):
    st.gseed = i32(69069 * st.gseed + 1)
    return f32((u32(st.gseed) >> 8) / 16777216.0)


# ---- Classic generators on GeneratorSeed ----------------------------------------------------

def park_miller(x):
    k = fdiv(x, 127773)
    x = i32(16807 * i32(x - k * 127773) - 2836 * k)
    if x < 0:
        x += 2147483647
    return x


def classic_ran0(st):
    st.gseed = i32(st.gseed ^ 123459876)
    st.gseed = park_miller(st.gseed)
    r = smul(4.656612873077393e-10, st.gseed)
    st.gseed = i32(st.gseed ^ 123459876)
    return r


def classic_ran1(st):
    if st.gseed <= 0 or st.r1_iy == 0:
        st.gseed = max(i32(-st.gseed), 1)
        for j in range(40, 0, -1):
            st.gseed = park_miller(st.gseed)
            if j <= 32:
                st.r1_iv[j] = st.gseed
        st.r1_iy = st.r1_iv[1]
    st.gseed = park_miller(st.gseed)
    j = 1 + st.r1_iy // 67108864
    st.r1_iy = st.r1_iv[j]
    st.r1_iv[j] = st.gseed
    return min(smul(4.656612873077393e-10, st.r1_iy), f32(0.9999998807907104))


def lecuyer1(x):
    k = fdiv(x, 53668)
    x = i32(40014 * (x - k * 53668) - k * 12211)
    return x + 2147483563 if x < 0 else x


def lecuyer2(x):
    k = fdiv(x, 52774)
    x = i32(40692 * (x - k * 52774) - k * 3791)
    return x + 2147483399 if x < 0 else x


def classic_ran2(st):
    if st.gseed <= 0:
        st.gseed = max(i32(-st.gseed), 1)
        st.r2_idum2 = st.gseed
        for j in range(40, 0, -1):
            st.gseed = lecuyer1(st.gseed)
            if j <= 32:
                st.r2_iv[j] = st.gseed
        st.r2_iy = st.r2_iv[1]
    st.gseed = lecuyer1(st.gseed)
    st.r2_idum2 = lecuyer2(st.r2_idum2)
    j = 1 + st.r2_iy // 67108862
    st.r2_iy = i32(st.r2_iv[j] - st.r2_idum2)
    st.r2_iv[j] = st.gseed
    if st.r2_iy < 1:
        st.r2_iy += 2147483562
    return min(smul(4.656613428188905e-10, st.r2_iy), f32(0.9999998807907104))


def classic_ran3(st):
    ma = st.r3_ma
    if st.gseed < 0 or st.r3_iff == 0:
        st.r3_iff = 1
        mj = fmod(i32(161803398 - abs(st.gseed)), 1000000000)
        ma[55] = mj
        mk = 1
        for i in range(1, 55):
            ii = (21 * i) % 55
            ma[ii] = mk
            mk = i32(mj - mk)
            if mk < 0:
                mk = i32(mk + 1000000000)
            mj = ma[ii]
        for _ in range(4):
            for i in range(1, 56):
                ma[i] = i32(ma[i] - ma[1 + (i + 30) % 55])
                if ma[i] < 0:
                    ma[i] = i32(ma[i] + 1000000000)
        st.r3_inext = 0
        st.r3_inextp = 31
        st.gseed = 1
    st.r3_inext = 1 if st.r3_inext + 1 == 56 else st.r3_inext + 1
    st.r3_inextp = 1 if st.r3_inextp + 1 == 56 else st.r3_inextp + 1
    mj = i32(ma[st.r3_inext] - ma[st.r3_inextp])
    if mj < 0:
        mj = i32(mj + 1000000000)
    ma[st.r3_inext] = mj
    return smul(9.999999717180685e-10, mj)


# ---- Random-state family --------------------------------------------------------------------

def ran_hash(left, right):
    for _ in range(4):
        t = right
        x = right
        x = i32((x ^ shl(x, 5)) + 1422217823)
        x = i32((x ^ shr(x, 16)) + 1842055030)
        x = i32((x ^ shl(x, 9)) + 80567781)
        right = i32(left ^ x)
        left = t
    return left, right


def ran_init_state(seed):
    w = [None, seed, seed, seed, seed, seed]
    for p in range(1, 5):
        w[p], w[p + 1] = ran_hash(w[p], w[p + 1])
    st = {}
    st['i'], st['j'], st['k'] = [x if x >= 0 else ~x for x in w[1:4]]
    st['m'] = w[4] if w[4] != 0 else 1
    st['n'] = w[5] if w[5] != 0 else 1
    st['scale'] = f32(-4.6566125955216364e-10)
    return st


def xorshift(x, a, b, c):
    x = i32(x ^ shl(x, a))
    x = i32(x ^ shr(x, b))
    x = i32(x ^ shl(x, c))
    return x


# (n triple, value replacing n = 1, m update) per stream; m update: None, ('xs', triple), 'lcg'
VARIANTS = {
    ('ran0', 1): ((13, 17, 5), None, None),
    ('ran1', 1): ((13, 17, 5), 270369, ('xs', (5, 13, 6))),
    ('ran2', 1): ((13, 17, 5), None, 'lcg'),
    ('ran0', 2): ((5, 13, 6), None, None),
    ('ran1', 2): ((5, 9, 7), 4257, ('xs', (13, 17, 15))),
    ('ran2', 2): ((5, 13, 6), None, 'lcg'),
}


def stream_step(s, variant):
    triple, n_one, m_update = VARIANTS[variant]
    x = s['i'] - s['k']
    if x < 0:
        x += 2147483579
    s['i'], s['j'], s['k'] = s['j'], s['k'], x
    s['n'] = xorshift(s['n'], *triple)
    if n_one is not None and s['n'] == 1:
        s['n'] = n_one
    t = s['k'] ^ s['n']
    if m_update == 'lcg':
        s['m'] = i32(69069 * s['m'] + 820265819)
        t = i32(t + s['m'])
    elif m_update is not None:
        s['m'] = xorshift(s['m'], *m_update[1])
        t = i32(t + s['m'])
    return smul(s['scale'], t if t < 0 else ~t)


def combine(u1, u2):
    return (trunc(u1 * 5e6) + u2) * 2e-7


def single_stream(st, choice, name):
    if choice not in st.streams:
        st.streams[choice] = [ran_init_state(trunc(st.slot))]
    return stream_step(st.streams[choice][0], (name, 1))


def two_stream(st, choice, name, value):
    if choice not in st.streams:
        s = trunc(value)
        st.streams[choice] = [ran_init_state(s), ran_init_state(i32(2147483579 - s))]
    u1 = stream_step(st.streams[choice][0], (name, 1))
    u2 = stream_step(st.streams[choice][1], (name, 2))
    return combine(u1, u2)


def double_ran(st):
    d = st.dr
    if st.gseed <= 0 or d['y1'] < 0:
        a = i32(abs(st.gseed))
        b = i32(abs(st.gseed + 2147483647 if st.gseed < 0 else st.seed2))
        d['y1'] = i32((a ^ 888889999) | 1)
        d['x1'] = i32(a ^ 777755555)
        d['y2'] = i32((b ^ 888889999) | 1)
        d['x2'] = i32(b ^ 777755555)
        st.gseed = i32(a + 1)
        st.seed2 = i32(b + 1)
        d['scale'] = f32(4.6566125955216364e-10)
    d['x1'] = xorshift(d['x1'], 13, 17, 5)
    d['y1'] = park_miller(d['y1'])
    d['x2'] = xorshift(d['x2'], 5, 13, 6)
    d['y2'] = park_miller(d['y2'])
    u1 = smul(d['scale'], ((d['x1'] ^ d['y1']) & 2147483647) | 1)
    u2 = smul(d['scale'], ((d['x2'] ^ d['y2']) & 2147483647) | 1)
    return combine(u1, u2)


# ---- Dispatcher -----------------------------------------------------------------------------

def next_uniform(st, choice, value):
    if not st.first_done:
        st.first_done = True
        r = standard_uniform(st)
        st.gseed = -trunc(r * 2147483646.0) - 1
        value = float(st.gseed)
        st.slot = f32(st.gseed)
    if choice < 1 or choice > 14:
        choice = 13
    if choice == 1:
        return 1.0 - congruential(st)
    if choice in (2, 3, 4):
        return single_stream(st, choice, ('ran0', 'ran1', 'ran2')[choice - 2])
    if choice == 5:
        return double_ran(st)
    if choice in (6, 7, 8):
        return two_stream(st, choice, ('ran0', 'ran1', 'ran2')[choice - 6], value)
    if choice == 9:
        return classic_ran0(st)
    if choice == 10:
        return classic_ran1(st)
    if choice == 11:
        return classic_ran2(st)
    if choice == 12:
        return max(min(classic_ran3(st), 0.9999999900000001), 1e-8)
    if choice == 13:
        return standard_uniform(st)
    r1 = standard_uniform(st)
    r2 = standard_uniform(st)
    return (trunc(r1 * 1e8) + r2) * 1e-8


# ---- Tables ---------------------------------------------------------------------------------

SEED_S1, SEED_S2 = 1234567, 7654321
FIRST_N = 5


def g(x):
    return '%.17g' % x


def fresh():
    st = State()
    st.s1, st.s2 = SEED_S1, SEED_S2
    return st


def main():
    st = fresh()
    print('// One-time GeneratorSeed from StandardUniform seeded (%d, %d): %d'
          % (SEED_S1, SEED_S2, (lambda s: (next_uniform(s, 13, 0.0), s.gseed)[1])(fresh())))

    print('// Per choice, a fresh state seeded (%d, %d), value starting at 0:' % (SEED_S1, SEED_S2))
    for choice in range(1, 15):
        st = fresh()
        value = 0.0
        outs = []
        for _ in range(FIRST_N):
            value = next_uniform(st, choice, value)
            outs.append(value)
        print('    {%d, {%s}, %d},' % (choice, ', '.join(g(x) for x in outs), st.gseed))

    print('// One state, one caller variable, generators switched between calls:')
    sequence = [13, 9, 9, 11, 11, 10, 10, 5, 5, 12, 12, 2, 2, 6, 6, 3, 7, 4, 8, 1, 1, 14, 0, 15]
    st = fresh()
    value = 0.0
    for choice in sequence:
        value = next_uniform(st, choice, value)
        print('    {%d, %s, %d},' % (choice, g(value), st.gseed))

    print('// Classic generators from a set GeneratorSeed (one-time seeding already done):')
    for choice, seed in [(12, -1000), (11, -1000), (10, 5), (5, 7)]:
        st = fresh()
        st.first_done = True
        st.slot = f32(seed)
        st.gseed = seed
        value = 0.0
        outs = []
        for _ in range(FIRST_N):
            value = next_uniform(st, choice, value)
            outs.append(value)
        print('    {%d, %d, {%s}, %d},' % (choice, seed, ', '.join(g(x) for x in outs), st.gseed))

    # Words whose next StandardUniform draw is the double just above 0.5: z = s1' - s2' is
    # chosen, and each word is stepped back by the inverse of its multiplier.
    z, s2_next = 1073741782, 1000000000
    s1 = (s2_next + z) * pow(40014, -1, 2147483563) % 2147483563
    s2 = s2_next * pow(40692, -1, 2147483399) % 2147483399
    st = State()
    st.s1, st.s2 = s1, s2
    r = standard_uniform(st)
    st = State()
    st.s1, st.s2 = s1, s2
    next_uniform(st, 13, 0.0)
    print('// Seeds (%d, %d) draw %s first; one-time GeneratorSeed %d' % (s1, s2, g(r), st.gseed))

    print('// Clock seeding of StandardUniform from a value v: (v, s1, s2)')
    for v in [0, 1, 0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x8000FFFF, 1700000000]:
        st = State()
        clock_seed(st, v)
        print('    {0x%08Xu, %d, %d},' % (v, st.s1, st.s2))


if __name__ == '__main__':
    main()
