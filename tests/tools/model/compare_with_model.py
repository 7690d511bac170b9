#!/usr/bin/env python3
"""Runs fixora-decode --each and the plain decoder of decode_model.py on the same bytes and
fails on the first object, key or count that differs.

usage: compare_with_model.py FIXORA_DECODE DATA_DIR [SOURCE_DIR]

The inputs: hand-made cases (every decoder's odd and short fields, GSV groups and numbers out
of range, every byte value, long lines and fields round the buffer sizes), the captures in
DATA_DIR, the fuzz seeds under SOURCE_DIR/fuzz/corpus, and seeded random mutations of them.
"""
import json
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from decode_model import model  # noqa: E402

DECODE = sys.argv[1]
DATA = sys.argv[2]
SOURCE = sys.argv[3] if len(sys.argv) > 3 else None


def run_tool(data):
    # The model is the first receivers' rule: the GP talker alone, every sentence decoded as
    # it stands.
    p = subprocess.run([DECODE, '--each', '--talkers', 'GP', '--checksums', 'ignore'],
                       input=data, capture_output=True, check=False)
    text = p.stdout.decode('utf-8')  # must be valid UTF-8
    return [json.loads(line) for line in text.splitlines() if line.strip()], p.returncode


def compare(data, label):
    """The differences between tool and model on data, at most a few, as printable texts."""
    tool, rc = run_tool(data)
    mod = model(data)
    diffs = []
    if rc != 0:
        diffs.append('exit status %d' % rc)
    if len(tool) != len(mod):
        diffs.append('%d objects from the tool, %d from the model' % (len(tool), len(mod)))
    for i, (a, b) in enumerate(zip(mod, tool)):
        if list(a.keys()) != list(b.keys()):
            diffs.append('object %d: keys %r, model %r' % (i, list(b.keys()), list(a.keys())))
        for k in a:
            if a.get(k) != b.get(k):
                diffs.append('object %d, %s: tool %r, model %r, after %r'
                             % (i, k, b.get(k), a.get(k), a['sentence'][:200]))
        if len(diffs) >= 5:
            break
    for d in diffs[:5]:
        print('%s: %s' % (label, d[:600]))
    return len(mod), bool(diffs)


G = b'$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47'
R = b'$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A'
A = b'$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39'
V1 = b'$GPGSV,3,1,10,01,12,172,29,03,75,148,44,05,22,315,36,08,10,226,28*78'
V2 = b'$GPGSV,3,2,10,10,68,047,44,13,23,078,34,15,14,194,33,16,32,279,41*7D'
V3 = b'$GPGSV,3,3,10,24,03,277,,27,36,086,38,28,61,323,47*47'
CR = b'\r'
cases = {}
def c(name, *lines, raw=None):
    cases[name] = raw if raw is not None else b''.join(l + b'\r\n' for l in lines)
c('example', G, R, A, V1, V2, V3)
for q in [b'0', b'1', b'2', b'3', b'4', b'5', b'6', b'7', b'8', b'9', b'01', b'', b' 1', b'1 ', b'A']:
    c('gga_q_'+q.decode(), b'$GPGGA,1,4807.0380,N,01131.0000,E,' + q + b',08,0.9,545.4,M,46.9,M,,*47')
c('gga_short', b'$GPGGA,1,48,N,011,E,1', b'$GPGGA,,,,,,1,,,,,', b'$GPGGA,1,4807.038,S,01131.0,W,2,,,-12.5,ft', b'$GPGGA', b'$GPGGA,', b'$GPGGA,1,4807.03801234,N,01131.00009,E,6,,,,')
c('gga_odd', b'$GPGGA,1,4807.-380,N,0113.1,E,1,,,1e5,M', b'$GPGGA,1,4807.9999,N,12345.99999,W,1,,,,', b'$GPGGA,1,4807. 1e2,N,01131.+12,E,1,,,,', b'$GPGGA,1,4807.1e99,N,01131.0x1F,E,1,,,,', b'$GPGGA,1,4807.inf,N,01131.nan,E,1,,,,',
  b'$GPGGA,1,4807.9e99,N,01131.-inf,E,1,,,,', b'$GPGGA,1,4807.\t123,N,01131.0005,E,1,,,,', b'$GPGGA,1,4807.0008,N,01131.0042,E,1,,,,')
c('gga_rounding', *[b'$GPGGA,1,4807.%04d,N,01131.%04d,E,1,,,,' % (i, 9999 - i) for i in range(0, 10000, 7)])
for st in [b'A', b'V', b'', b'a', b'AA', b' A']:
    c('rmc_st_'+st.decode(), b'$GPRMC,123519.55,' + st + b',4807.038,N,01131.000,E,10.0,084.4,230394,,*6A')
c('rmc_short', b'$GPRMC,1,A,,,,,,,1', b'$GPRMC', b'$GPRMC,,,', b'$GPRMC,12,A,,,,,x,,2303')
c('rmc_speeds', *[b'$GPRMC,1,A,,,,,' + s + b',1,1' for s in [b'0', b'10.0', b'0.005', b'0.0027', b'-3', b'1e3', b'999999999999', b'12345678901234', b'1.5e308', b'1e309', b'-0', b'-0.001', b'.5', b'5.', b'+7', b'  8', b'inf', b'nan', b'0x10', b'abc', b'1,2', b'2.675', b'1.0e', b'1e+', b'4.321e-2']])
c('rmc_speed_grid', *[b'$GPRMC,1,A,,,,,%d.%02d,1,1' % (i // 100, i % 100) for i in range(0, 20000, 3)])
for m in [b'1', b'2', b'3', b'', b'4', b'02', b'3 ']:
    c('gsa_mode_'+m.decode(), b'$GPGSA,A,' + m + b',01,02,03,,,,,,,,,,1.0,2.0,3.0*00')
c('gsa_var', b'$GPGSA,A,3,1,2,3,4,5,6,7,8,9,10,11,12,1.1,2.2,3.3', b'$GPGSA,A,3,,,,,,,,,,,,,,,', b'$GPGSA', b'$GPGSA,A,3,01,,,,,,,,,,,02,p,h,v,extra', b'$GPGSA,A,3,01,02*,03')
c('gsv_groups', A, V1, V2, V3, b'$GPGSV,3,1,9,01,1,1,1,03,2,2,2,05,3,3,3,08,4,4,4', V2, b'$GPGSV,3,3,9,24,5,5,5,27,6,6,6,28,7,7,7')
c('gsv_oddnum', A, b'$GPGSV,2,3,10,01,1,1,1', b'$GPGSV,,,,01,1,1,1,02,2,2,2', b'$GPGSV,1,0,12,01,1,1,1', b'$GPGSV,4,4,16,01,1,1,1,02,2,2,2,03,3,3,3,04,4,4,4',
  b'$GPGSV,5,4,20,01,1,1,1', b'$GPGSV,1,1,7,01,1,1,1,02,2,2,2,03,3,3,3,04,4,4,4,05,5,5,5,06,6,6,6,07,7,7,7', b'$GPGSV,-1,-2,5,01,1,1,1',
  b'$GPGSV,1,1,-3,01', b'$GPGSV,1,1,99,01', b'$GPGSV,2,2,5,09,1,1,1,10,1,1,1', b'$GPGSV,3,3,30,a,b,c,d,e,f,g,h')
c('gsv_huge', b'$GPGSV,1,1,2147483647,01', b'$GPGSV,3,3,9999999999,01', b'$GPGSV,1073741826,1073741825,5,01,1,1,1', b'$GPGSV,1,1,-2147483648',
  b'$GPGSV,99999999999,1,12', b'$GPGSV,1,1,12345678901', b'$GPGSV,-2147483647,-2147483647,3,0', b'$GPGSV,1073741825,1073741825,1,09', b'$GPGSV,1,1,4294967297,01',
  b'$GPGSV,2,2,4294967300,01,1,1,1,02,2,2,2', b'$GPGSV,1,1,+0012,01', b'$GPGSV,1,1, 12,01', b'$GPGSV,1,1,\t5,01', b'$GPGSV,536870913,536870913,9,01')
c('gsv_used', b'$GPGSA,A,3,01,3,05,,,,,,,,,,', b'$GPGSV,1,1,4,01,,,,03,,,,3,,,,05', b'$GPGSA,A,3,,,,,,,,,,,,,,', b'$GPGSV,1,1,4,01,,,,03,,,,3,,,,05')
c('version', b'$PFTXTQYM-FIX-SIM-1.0*09', b'$PFTXTQYM', b'$XFTXTQYMabc,def', b'$GPTXT,FTXTQYMabc', b'$FTXTQYMFTXTQYMx', b'$GPGGAFTXTQYMv', b'$ftxtqymx', b'$PFTXTQY', b'$abFTXTQYM1*FTXTQYM2', b'$PFTXTQYM \xe9', b'$PFTXTQYM v1 \t\x0b\x0c2')
c('talkers', b'$GNGGA,1,4807.0380,N,01131.0000,E,1,,,,', b'$GPgga,1', b'$GLGSV,1,1,4,01', b'$GPGGA ,1,4807.0380,N,01131.0000,E,1', b'$GPRMC*,1,A', b'$', b'$,', b'$*')
c('checksum', b'$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*00', b'$GPGGA,1,4807.0380,N,01131.0000,E,1*ZZ,,,,9,M', b'$GPRMC,1,A,,,,,5*,6')
c('bytes_ctrl', raw=b'$GPGGA,1,48\x0107.0380,N\r\n$GPRMC,1,A\x01$GPRMC,2,V\r\nab$GPRMC,3,A,,,,,1,2,3\r\n$GPRMC,4$GPRMC,5,A\r\n\nxx\n$GPRMC,\n6,A\n\r$GPRMC,7\x7f,V\r\n$GPRMC,8\x00,A\r\n\r\r\n$GPRMC,9,\x80A\r\n$GPRMC,\xff10\r\n\x80$GPRMC,11,A\r\n$GPRMC,12\x1f,A\r\n$GPRMC,13\x0e\r\n$GPRMC,1\t4,\x0bA\x0c\r\n')
c('high_bytes', raw=b''.join(b'$GPRMC,1' + bytes([x]) + b',A\r\n$GPRMC,2,' + bytes([x]) + b'$GPRMC,3,A\r\n' for x in range(0x80, 0x100)))
c('all_bytes', raw=b''.join(b'$GPGSA,A,3,' + bytes([x]) + b'1,,,,,,,,,,,,' + bytes([x]) + b',h,v\r\n' for x in range(256)))
c('lone', raw=b'\n\n\n$GPRMC,1,A\n\n,,,,,1,2,3\n\r\n\r')
c('unterminated', raw=b'$GPRMC,1,A\r\n$GPRMC,2,A')
def longs():
    out = []
    for L in [2045, 2046, 2047, 2048, 2049, 2100, 5000]:
        s = b'$GPGSA,A,3,01,,,,,,,,,,,,p,h,'
        s += b'v' * (L - len(s))
        out.append(s)
    for pre in [2000, 2040, 2047, 2048, 3000, 100000]:
        out.append(b'x' * pre + b'$GPRMC,9,A,,,,,1,2,3')
        out.append(b'$GPRMC,' + b'y' * pre + b'$GPRMC,8,A,,,,,1,2,3')
    for L in [1022, 1023, 1024, 1025, 2040]:
        out.append(b'$GPGSA,A,3,' + b'7' * L + b',,,,,,,,,,,,' + b'p' * L)
        out.append(b'$GPGSV,1,1,1,' + b'8' * L)
        out.append(b'$GPRMC,1,A,,,,,1,' + b'9' * L)
        out.append(b'$' + b'z' * (L - 8) + b'FTXTQYMab')
        out.append(b'$GPGGA,1,4807.0380,' + b'S' * L + b',01131.0000,E,1,,,' + b'9' * L + b',M')
    return out
c('long', *longs())
c('fieldnum', b'$GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16', b'$GPGSA,A,3,,,,,,,,,,,,,P,,V', b'$GPGSA,,,,,,,,,,,,,,,,,,,')


def mutate(rng, d):
    special = b'\r\n$,*.-+ 0123456789AVNSEWe\x00\x01\x09\x0b\x0c\x1f\x7f\x80\xb0\xe9\xff'
    d = bytearray(d)
    for _ in range(rng.randint(1, 40)):
        op = rng.random()
        p = rng.randrange(len(d)) if d else 0
        if op < 0.25:
            d[p:p + 1] = bytes([rng.choice(special)])
        elif op < 0.4:
            d[p:p] = bytes([rng.choice(special)])
        elif op < 0.5:
            del d[p:p + rng.randint(1, 20)]
        elif op < 0.6 and d:
            q = rng.randrange(len(d))
            d[p:p] = d[q:q + rng.randint(1, 80)]
        elif op < 0.7:
            d[p:p + 1] = bytes([rng.randrange(256)])
        elif op < 0.78:
            d[p:p] = bytes(rng.choice(b'0123456789') for _ in range(rng.randint(1, 15)))
        elif op < 0.84:
            d[p:p] = b',' * rng.randint(1, 10)
        elif op < 0.88:
            d[p:p] = b'x' * rng.choice([1000, 1023, 1024, 2040, 2046, 2047, 2048, 2100])
        elif op < 0.92:
            d[p:p] = rng.choice([b'$GPGSV,', b'$GPGSA,A,', b'$GPGGA,1,', b'$GPRMC,', b'FTXTQYM',
                                 b'$PFTXTQYM', b'-', b'2147483648', b'4294967296'])
        else:
            d[p:p] = b'$GPGSV,%d,%d,%d,01,1,1,1\r\n' % (rng.randint(-3, 6), rng.randint(-3, 6),
                                                       rng.randint(-5, 30))
    return bytes(d)


def main():
    sources = [open(os.path.join(DATA, n), 'rb').read() for n in sorted(os.listdir(DATA))]
    if SOURCE:
        corpus = os.path.join(SOURCE, 'fuzz', 'corpus', 'pipeline')
        if os.path.isdir(corpus):
            sources += [open(os.path.join(corpus, n), 'rb').read() for n in sorted(os.listdir(corpus))]
    # An epoch stream long enough to mutate: the hand-made example sentences over and over.
    sources.append(cases['example'] * 40)
    inputs = list(cases.items())
    inputs += [('file %d' % i, s) for i, s in enumerate(sources)]
    rng = random.Random(20261222)
    for r in range(150):
        s = rng.choice(sources)
        a = rng.randrange(max(1, len(s) - 4000))
        inputs.append(('mutation %d' % r, mutate(rng, s[a:a + rng.randint(100, 4000)])))
    sentences = 0
    failed = []
    for label, data in inputs:
        n, differs = compare(data, label)
        sentences += n
        if differs:
            failed.append(label)
    print('%d inputs, %d sentences compared; %s' % (len(inputs), sentences,
          'differences in: ' + ', '.join(failed) if failed else 'no differences'))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
