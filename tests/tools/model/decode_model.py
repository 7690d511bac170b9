#!/usr/bin/env python3
"""A second, deliberately plain decoder: received bytes in, the objects fixora-decode --each
prints out. Written apart from the C++ parser, from the rules it implements (and the choices
tools/README.md documents), so that the two can be compared sentence by sentence."""
import sys, json, math, re

LINE_MAX = 2047      # line/sentence buffers hold 2048 bytes incl. NUL
FIELD_MAX = 1023     # GetNmeaField returns at most 1023 characters

def accepted(b):
    # isprint or isspace in the C locale; 0x80-0xFF are rejected too
    return 0x09 <= b <= 0x0D or 0x20 <= b <= 0x7E

def split_sentences(data):
    """The byte rules: each sentence (bytes) that is handed to the parser."""
    out = []
    sent = bytearray(); pending = 0; sent_over = False
    for b in data:
        if not accepted(b):
            sent = bytearray(); pending = 0; sent_over = False
            continue
        if b == 0x0D:
            if pending and not sent_over:
                out.append(bytes(sent))
            sent = bytearray(); pending = 0; sent_over = False
            continue
        if b == 0x0A:
            continue
        if b == 0x24:
            sent = bytearray(); pending = 1; sent_over = False
        if len(sent) < LINE_MAX:
            sent.append(b)
        else:
            sent_over = True
    return out

def get_field(s, n):
    cnt = 0; buf = []
    for ch in s:
        if ch == ',':
            cnt += 1
        elif ch == '*':
            break
        elif cnt == n:
            buf.append(ch)
        elif cnt > n:
            break
    return ''.join(buf)[:FIELD_MAX]

WS = ' \t\n\v\f\r'

def c_atoi(t):
    t = t[:10]
    i = 0
    while i < len(t) and t[i] in WS: i += 1
    sign = 1
    if i < len(t) and t[i] in '+-':
        if t[i] == '-': sign = -1
        i += 1
    v = 0
    while i < len(t) and t[i].isdigit() and t[i] in '0123456789':
        v = v * 10 + int(t[i]); i += 1
    v *= sign
    # Beyond the int range the parser saturates (C leaves it undefined; glibc would wrap).
    return max(-2**31, min(2**31 - 1, v))

_float_re = re.compile(r'[+-]?((\d+\.?\d*)|(\.\d+))([eE][+-]?\d+)?')
def c_atof(t):
    t = t[:10]
    i = 0
    while i < len(t) and t[i] in WS: i += 1
    t = t[i:]
    m = _float_re.match(t)
    if not m:
        return 0.0
    # exponent only if digits follow it: regex already requires that
    return float(m.group(0))

def cfmt2(x):
    # "%02.02f"
    if math.isnan(x): return ('-nan' if math.copysign(1, x) < 0 else 'nan')
    return '%02.2f' % x

class State:
    def __init__(self):
        self.info = dict(latitude='', longitude='', altitude='', utc_time='', speed='',
                         course='', date='', fix_mode='', pdop='', hdop='', vdop='', version='')
        self.prn = [''] * 12; self.elev = [''] * 12; self.azim = [''] * 12; self.snr = [''] * 12
        self.used_prn = [''] * 12; self.sat_fix_mode = 'N/A'
        self.in_view = 0; self.n_used = 0; self.b_used = [False] * 12

    def parse(self, s):
        f = lambda n: get_field(s, n)
        f0 = f(0)
        I = self.info
        if f0 == '$GPGGA':
            q = f(6)
            if q not in ('1', '2', '6'):
                I['latitude'] = 'N000\u00b000\'00.00"'
                I['longitude'] = 'E000\u00b000\'00.00"'
                I['altitude'] = '0M'
            else:
                L = f(2); H = f(3)
                sec = c_atof(L[5:9].ljust(4, '0')) * 0.006
                I['latitude'] = '%s%s\u00b0%s\'%s"' % (H, L[0:2], L[2:4], cfmt2(sec))
                L = f(4); H = f(5)
                sec = c_atof(L[6:10].ljust(4, '0')) * 0.006
                I['longitude'] = '%s%s\u00b0%s\'%s"' % (H, L[0:3], L[3:5], cfmt2(sec))
                I['altitude'] = f(9) + f(10)
        elif f0 == '$GPRMC':
            T = f(1)
            I['utc_time'] = '%s:%s:%s' % (T[0:2], T[2:4], T[4:6])
            if f(2) != 'A':
                I['speed'] = '0 km/h'; I['course'] = '0\u00b0'
            else:
                sp = c_atof(f(7)) * 1.8518518
                I['speed'] = cfmt2(sp) + ' km/h'
                I['course'] = f(8) + '\u00b0'
            D = f(9)
            I['date'] = '%s/%s/%s' % (D[0:2], D[2:4], D[4:6])
        elif f0 == '$GPGSA':
            self.n_used = 0
            for i in range(12):
                p = f(3 + i)
                self.used_prn[self.n_used] = p
                if p != '': self.n_used += 1
            m = f(2)
            t = '2D' if m == '2' else '3D' if m == '3' else 'Fix not available'
            I['fix_mode'] = t; self.sat_fix_mode = t
            I['pdop'] = f(15); I['hdop'] = f(16); I['vdop'] = f(17)
        elif f0 == '$GPGSV':
            M = c_atoi(f(1)); m = c_atoi(f(2))
            if m == 1: self.in_view = c_atoi(f(3))
            if m < 1: n = 0   # no part of any group: stores nothing
            elif m < M: n = 4
            elif m == M: n = self.in_view - 4 * (M - 1)
            else: n = 0
            base = 4 * (m - 1)
            # only i with 0 <= base+i <= 11 can land in the table; others dropped one by one
            lo = max(0, -base); hi = min(n, 12 - base)
            for i in range(lo, hi):
                k = base + i
                P = f(4 + 4 * i)
                self.b_used[k] = P in self.used_prn[:self.n_used]
                self.prn[k] = P; self.elev[k] = f(5 + 4 * i)
                self.azim[k] = f(6 + 4 * i); self.snr[k] = f(7 + 4 * i)
        else:
            p = f0.find('FTXTQYM')
            if p >= 0:
                I['version'] = f0[p + 4:]

    def obj(self, sentence):
        o = {'sentence': sentence}
        o.update(self.info)
        o['satellites_in_view'] = self.in_view
        o['satellites_used'] = self.n_used
        o['used_prns'] = self.used_prn[:self.n_used]
        o['satellite_fix_mode'] = self.sat_fix_mode
        o['satellites'] = [dict(prn=self.prn[k], elevation=self.elev[k], azimuth=self.azim[k],
                                snr=self.snr[k], used=self.b_used[k])
                           for k in range(max(0, min(self.in_view, 12)))]
        return o

def model(data):
    st = State(); res = []
    for sb in split_sentences(data):
        s = sb.decode('latin-1')
        st.parse(s)
        res.append(st.obj(s))
    return res

if __name__ == '__main__':
    data = b''.join(open(a, 'rb').read() for a in sys.argv[1:]) if sys.argv[1:] else sys.stdin.buffer.read()
    for o in model(data):
        print(json.dumps(o, ensure_ascii=False, separators=(',', ':')))
