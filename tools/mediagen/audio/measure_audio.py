#!/usr/bin/env python3
"""Measures the generated audio: every effect's peak, RMS, length and end samples; every track's length, cue,
and its rendering through FluidSynth (peak, RMS, and the level of each part alone).

usage: measure_audio.py MEDIA_FOLDER [--parts] [--soundfont SF2]
Needs only python3 and the fluidsynth command; the build does not use it.
"""
import array, math, os, struct, subprocess, sys, tempfile, wave
from concurrent.futures import ThreadPoolExecutor

def db(x):
    return 20 * math.log10(x) if x > 0 else -999.0

def wav_stats(path):
    with wave.open(path) as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        data = array.array('h', w.readframes(n))
    if sys.byteorder == 'big':
        data.byteswap()
    peak = max(abs(v) for v in data) / 32768.0 if data else 0
    rms = math.sqrt(sum(v * v for v in data) / len(data)) / 32768.0 if data else 0
    return dict(rate=rate, channels=ch, bits=width * 8, seconds=n / rate, peak=peak, rms=rms,
                first=abs(data[0]) / 32768.0, last=abs(data[-1]) / 32768.0,
                clipped=sum(1 for v in data if abs(v) >= 32767))

def vlq(b, i):
    v = 0
    while True:
        c = b[i]; i += 1
        v = (v << 7) | (c & 0x7F)
        if not c & 0x80:
            return v, i

def midi_tracks(b):
    assert b[:4] == b'MThd'
    fmt, ntr, div = struct.unpack('>HHH', b[8:14])
    i, tracks = 14, []
    for _ in range(ntr):
        assert b[i:i + 4] == b'MTrk'
        ln = struct.unpack('>I', b[i + 4:i + 8])[0]
        tracks.append((i + 8, i + 8 + ln))
        i += 8 + ln
    return fmt, div, tracks

def midi_events(b, start, end):
    i, t, running = start, 0, 0
    while i < end:
        d, i = vlq(b, i); t += d
        s = b[i]
        if s == 0xFF:
            typ = b[i + 1]; ln, j = vlq(b, i + 2)
            yield t, i, j + ln, ('meta', typ, b[j:j + ln]); i = j + ln; running = 0
        elif s in (0xF0, 0xF7):
            ln, j = vlq(b, i + 1); i = j + ln; running = 0
        else:
            p = i
            if s & 0x80:
                running = s; i += 1
            else:
                s = running
            n = 1 if (s & 0xF0) in (0xC0, 0xD0) else 2
            yield t, p, i + n, ('ch', s, b[i:i + n]); i += n

def midi_info(path):
    b = open(path, 'rb').read()
    fmt, div, tracks = midi_tracks(b)
    tempos, last, channels = [], 0, {}
    for s, e in tracks:
        for t, _, _, ev in midi_events(b, s, e):
            last = max(last, t)
            if ev[0] == 'meta' and ev[1] == 0x51:
                tempos.append((t, int.from_bytes(ev[2], 'big')))
            if ev[0] == 'ch' and ev[1] & 0xF0 == 0x90 and ev[2][1] > 0:
                channels[ev[1] & 15] = channels.get(ev[1] & 15, 0) + 1
            if ev[0] == 'ch' and ev[1] & 0xF0 == 0xC0:
                channels.setdefault(('prog', ev[1] & 15), set()).add(ev[2][0])
    tempos.sort()
    secs, prev, us = 0.0, 0, 500000
    for t, u in tempos:
        secs += (t - prev) / div * us / 1e6; prev, us = t, u
    secs += (last - prev) / div * us / 1e6
    return dict(division=div, format=fmt, ticks=last, seconds=secs, units=last * 768 // div / 1100 if False else (last * 768 // div) // 1100, channels=channels)

def only_channel(path, keep, out):
    """A copy of the file in which every note-on outside channel `keep` has velocity 0 (so it never sounds)."""
    b = bytearray(open(path, 'rb').read())
    _, _, tracks = midi_tracks(b)
    for s, e in tracks:
        for t, p, q, ev in list(midi_events(bytes(b), s, e)):
            if ev[0] == 'ch' and ev[1] & 0xF0 == 0x90 and (ev[1] & 15) != keep:
                b[q - 1] = 0
    open(out, 'wb').write(b)

def render(mid, sf2, wav):
    subprocess.run(['fluidsynth', '-ni', '-r', '44100', '-F', wav, sf2, mid], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return wav_stats(wav)

def main():
    args = sys.argv[1:]
    folder = args[0]
    sf2 = '/usr/share/sounds/sf2/default-GM.sf2'
    if '--soundfont' in args:
        sf2 = args[args.index('--soundfont') + 1]
    parts = '--parts' in args
    print('== sound effects ==')
    print(f"{'file':20} {'rate':>6} {'len s':>6} {'peak dBFS':>9} {'rms dBFS':>9} {'first':>7} {'last':>7} clip")
    sdir = os.path.join(folder, 'sound')
    for f in sorted(os.listdir(sdir)):
        s = wav_stats(os.path.join(sdir, f))
        print(f"{f:20} {s['rate']:6} {s['seconds']:6.2f} {db(s['peak']):9.2f} {db(s['rms']):9.2f} "
              f"{s['first']:7.4f} {s['last']:7.4f} {s['clipped']}")
    mdir = os.path.join(folder, 'midi')
    pairs = open(os.path.join(mdir, 'musiclist.txt')).read().split()
    pairs = list(zip(pairs[0::2], pairs[1::2]))
    print(f'== music: {len(pairs)} pairs ==')
    tmp = tempfile.mkdtemp()
    def job(k):
        name, cue = pairs[k]
        path = os.path.join(mdir, name)
        info = midi_info(path)
        r = render(path, sf2, os.path.join(tmp, f'{k}.wav'))
        levels = {}
        if parts:
            for ch in sorted(c for c in info['channels'] if isinstance(c, int)):
                m = os.path.join(tmp, f'{k}_{ch}.mid')
                only_channel(path, ch, m)
                levels[ch] = db(render(m, sf2, os.path.join(tmp, f'{k}_{ch}.wav'))['rms'])
        return k, name, cue, info, r, levels
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as ex:
        results = sorted(ex.map(job, range(len(pairs))))
    print(f"{'#':>2} {'file':24} {'cue':>4} {'units':>5} {'len s':>6} {'render s':>8} {'peak':>6} {'rms':>6}  parts rms dB")
    for k, name, cue, info, r, levels in results:
        lv = ' '.join(f'{c}:{v:.0f}' for c, v in levels.items())
        print(f"{k:2} {name:24} {cue:>4} {info['units']:5} {info['seconds']:6.1f} {r['seconds']:8.1f} "
              f"{db(r['peak']):6.1f} {db(r['rms']):6.1f}  {lv}")

if __name__ == '__main__':
    main()
