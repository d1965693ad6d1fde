"""Measures a rendered song against its score: length, peak, DC, clipping, and per section the
peak, RMS, the low band (< ~120 Hz) and its beat pulse: low-band energy just after each beat against
just before the next, which is well above 0 dB only where a kick plays. Standard library only, so it runs wherever the song is built.

Usage: python3 analyze_song.py SCORE AUDIO.wav|AUDIO.mp3
An .mp3 is decoded with `lame --decode` first (lame trims its own encoder delay and padding).
"""

import array
import math
import os
import subprocess
import sys
import tempfile
import wave

FULL_SCALE = 32768.0
LOW_BAND_HZ = 120.0
PULSE_WINDOW_S = 0.08  # a kick's body sits just after the beat; the end of the beat is its quietest


def read_score_form(path):
    """Tempo and (name, start bar, end bar) of each section, from the score's own lines."""
    bpm, sections = None, []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            words = raw.split("#")[0].split()
            if words[:1] == ["tempo"]:
                bpm = float(words[1])
            elif words[:1] == ["section"]:
                sections.append((words[1], int(words[2]), int(words[3])))
    return bpm, sections


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2:
            sys.exit(f"{path}: expected 16-bit stereo")
        rate, frames = w.getframerate(), w.getnframes()
        data = array.array("h", w.readframes(frames))
    if sys.byteorder != "little":
        data.byteswap()
    return rate, data[0::2], data[1::2]


def decode_mp3(path, workdir):
    out = os.path.join(workdir, "decoded.wav")
    subprocess.run(["lame", "--quiet", "--decode", path, out], check=True)
    return out


def low_band(mono, rate):
    """Two one-pole low-passes in series: enough to isolate kick and sub from everything else."""
    a = 1.0 - math.exp(-2.0 * math.pi * LOW_BAND_HZ / rate)
    s1 = s2 = 0.0
    out = array.array("f", bytes(4 * len(mono)))
    for i, x in enumerate(mono):
        s1 += a * (x - s1)
        s2 += a * (s1 - s2)
        out[i] = s2
    return out


def db(value):
    return 20.0 * math.log10(max(value, 1e-9))


def mean_square(samples, start, end):
    end = min(end, len(samples))
    if end <= start:
        return 0.0
    return sum(x * x for x in samples[start:end]) / (end - start)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    score, audio = sys.argv[1], sys.argv[2]
    bpm, sections = read_score_form(score)
    with tempfile.TemporaryDirectory() as workdir:
        wav = decode_mp3(audio, workdir) if audio.endswith(".mp3") else audio
        rate, left, right = read_wav(wav)
    frames = len(left)
    beat = 60.0 / bpm
    bar = 4 * beat
    peak = max(max(left), -min(left), max(right), -min(right))
    clipped = sum(1 for x in left if abs(x) >= 32767) + sum(1 for x in right if abs(x) >= 32767)
    print(f"{audio}: {frames} frames = {frames / rate:.4f} s at {rate} Hz "
          f"(score: {sections[-1][2] * bar:.4f} s)")
    print(f"peak {db(peak / FULL_SCALE):.2f} dBFS, clipped samples {clipped}, "
          f"DC L {sum(left) / frames / FULL_SCALE:.2e} R {sum(right) / frames / FULL_SCALE:.2e}")

    mono = array.array("f", ((l + r) * 0.5 / FULL_SCALE for l, r in zip(left, right)))
    low = low_band(mono, rate)
    print(f"{'section':<10} {'bars':>7} {'peak dB':>8} {'RMS dB':>7} {'low dB':>7} {'beat pulse dB':>14}")
    for name, start, end in sections:
        a, b = int(start * bar * rate), min(frames, int(end * bar * rate))
        if b <= a:
            continue
        sec_peak = max(abs(x) for x in mono[a:b])
        rms = math.sqrt(mean_square(mono, a, b))
        low_rms = math.sqrt(mean_square(low, a, b))
        on, off = [], []
        t = start * bar
        while t + beat <= end * bar + 1e-9 and int((t + beat) * rate) <= frames:
            s = int(t * rate)
            e = int((t + beat) * rate)
            on.append(mean_square(low, s, s + int(PULSE_WINDOW_S * rate)))
            off.append(mean_square(low, e - int(PULSE_WINDOW_S * rate), e))
            t += beat
        pulse = 10.0 * math.log10(max(sum(on), 1e-12) / max(sum(off), 1e-12))
        print(f"{name:<10} {start:>3}-{end:<3} {db(sec_peak):>8.2f} {db(rms):>7.2f} {db(low_rms):>7.2f} {pulse:>14.1f}")


if __name__ == "__main__":
    main()
