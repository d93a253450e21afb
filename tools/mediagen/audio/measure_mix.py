#!/usr/bin/env python3
"""Measures a run's mixed audio as floeplay-capture writes it (--audio), with the run's trace (--trace):
clipped samples, peak, the music's level, and how far each sound effect stands out of the music.

usage: measure_mix.py RUN.wav [RUN.trace] [--from SECONDS] [--to SECONDS]

"Jump" of an effect: the RMS of the mix over the loudest 400 ms of the effect's first 3 seconds, against the RMS of
the mix over the 3 seconds before the effect started (the music it cuts into); effects that start while another
effect still sounds are left out of that comparison. Music level: the median RMS of 3-second windows with no effect.
Needs only python3.
"""
import array, json, operator, math, statistics, sys, wave

WINDOW = 0.4
BEFORE = 3.0
AFTER = 3.0


def db(x):
    return 20 * math.log10(x) if x > 0 else -999.0


def load(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2, 'a 16-bit WAV file is expected'
        ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
        data = array.array('h', w.readframes(n))
    if sys.byteorder == 'big':
        data.byteswap()
    return ch, rate, data


def main():
    args = sys.argv[1:]
    start = float(args[args.index('--from') + 1]) if '--from' in args else 0.0
    end = float(args[args.index('--to') + 1]) if '--to' in args else None
    files = [a for i, a in enumerate(args) if not a.startswith('--') and (i == 0 or args[i - 1] not in ('--from', '--to'))]
    ch, rate, data = load(files[0])
    # Per-block sums of squares (10 ms blocks) of the channel mean's power, so windows are quick to sum.
    block = rate // 100
    frames = len(data) // ch
    first = int(start * rate)
    last = frames if end is None else min(frames, int(end * rate))
    peak = 0
    clipped = 0
    clipped_seconds = set()
    sums = []
    for b0 in range(first, last - block + 1, block):
        chunk = data[b0 * ch:(b0 + block) * ch]
        peak = max(peak, max(chunk), -min(chunk))
        c = chunk.count(32767) + chunk.count(-32767) + chunk.count(-32768)
        if c:
            clipped += c
            clipped_seconds.add(b0 // rate)
        sums.append(sum(map(operator.mul, chunk, chunk)) / ch)
    n_blocks = len(sums)

    def rms(t0, t1):
        b0 = max(0, int((t0 - start) * 100))
        b1 = min(n_blocks, int((t1 - start) * 100))
        if b1 <= b0:
            return 0.0
        return math.sqrt(sum(sums[b0:b1]) / ((b1 - b0) * block)) / 32768.0

    print(f'{files[0]}: {(last - first) / rate:.1f} s from {start:.1f} s at {rate} Hz')
    print(f'clipped samples {clipped} (in {len(clipped_seconds)} seconds), peak {db(peak / 32768.0):.2f} dBFS')
    events = []
    if len(files) > 1:
        with open(files[1]) as t:
            for line in t:
                e = json.loads(line)
                if e.get('e') == 'sound' and start <= e['t'] < (end if end is not None else 1e9):
                    events.append((e['t'], e['name']))
    busy = [(t, t + AFTER) for t, _ in events]

    def quiet(t0, t1):
        return all(b1 <= t0 or b0 >= t1 for b0, b1 in busy)

    music = [rms(t, t + BEFORE) for t in [start + k * BEFORE for k in range(int((last - first) / rate / BEFORE))]
             if quiet(t, t + BEFORE)]
    music = [m for m in music if m > 0]
    if music:
        print(f'music: median RMS {db(statistics.median(music)):.1f} dBFS over {len(music)} windows of {BEFORE:.0f} s '
              f'without effects (quietest {db(min(music)):.1f}, loudest {db(max(music)):.1f})')
    if not events:
        return
    jumps = {}
    for k, (t, name) in enumerate(events):
        if k > 0 and events[k - 1][0] + AFTER > t:
            continue  # it starts over another effect
        before = rms(t - BEFORE, t)
        loud = max(rms(t + i * 0.05, t + i * 0.05 + WINDOW) for i in range(int((AFTER - WINDOW) / 0.05) + 1))
        if before <= 0 or loud <= 0:
            continue
        jumps.setdefault(name, []).append((db(loud) - db(before), db(loud)))
    print(f"{'effect':20} {'count':>5} {'jump dB (median, max)':>22} {'loudest 400 ms dBFS':>20}")
    for name in sorted(jumps):
        j = [x[0] for x in jumps[name]]
        l = [x[1] for x in jumps[name]]
        print(f'{name:20} {len(j):5} {statistics.median(j):10.1f} {max(j):10.1f} {max(l):20.1f}')


if __name__ == '__main__':
    main()
