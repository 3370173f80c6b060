#!/usr/bin/env python3
"""Compares two renders of the same run (16-bit PCM WAV files, as --audio-wav writes them):
RMS per half-second window and the energy per octave band over the whole file, side by side,
and the largest differences in dB. Used to check that a change to the synthesis or the mix
keeps the sound the same without relying on ears alone.

    scripts/wav_compare.py before.wav after.wav
"""
import cmath
import math
import struct
import sys
import wave


def read_mono(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: only 16-bit PCM is read")
        channels, rate = w.getnchannels(), w.getframerate()
        raw = w.readframes(w.getnframes())
    samples = struct.unpack(f"<{len(raw) // 2}h", raw)
    mono = [sum(samples[i:i + channels]) / (channels * 32768.0) for i in range(0, len(samples), channels)]
    return mono, rate


def fft(x):
    n = len(x)
    if n == 1:
        return list(x)
    even, odd = fft(x[0::2]), fft(x[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k], out[k + n // 2] = even[k] + t, even[k] - t
    return out


def octave_energies(x, rate, size=4096):
    """Mean power per octave band (31.25 Hz .. 16 kHz centres), Hann windows hopping by size."""
    bands = [31.25 * 2 ** i for i in range(10)]
    energy = [0.0] * len(bands)
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / size) for i in range(size)]
    windows = 0
    for start in range(0, len(x) - size, size):
        spectrum = fft([x[start + i] * hann[i] for i in range(size)])
        for k in range(1, size // 2):
            f = k * rate / size
            for b, centre in enumerate(bands):
                if centre / math.sqrt(2) <= f < centre * math.sqrt(2):
                    energy[b] += abs(spectrum[k]) ** 2
        windows += 1
    return bands, [e / max(windows, 1) for e in energy]


def db(a, b):
    if a <= 1e-12 and b <= 1e-12:
        return 0.0
    return 10 * math.log10(max(b, 1e-12) / max(a, 1e-12))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    (a, rate), (b, rate_b) = read_mono(sys.argv[1]), read_mono(sys.argv[2])
    if rate != rate_b:
        sys.exit("the files have different sample rates")
    step = rate // 2
    worst = 0.0
    print("window      RMS before  RMS after   dB")
    for start in range(0, min(len(a), len(b)) - step + 1, step):
        ra = math.sqrt(sum(v * v for v in a[start:start + step]) / step)
        rb = math.sqrt(sum(v * v for v in b[start:start + step]) / step)
        d = db(ra * ra, rb * rb)
        if ra > 1e-3:
            worst = max(worst, abs(d))
        print(f"{start / rate:5.1f} s     {ra:9.5f}  {rb:9.5f}  {d:+6.2f}")
    bands, ea = octave_energies(a, rate)
    _, eb = octave_energies(b, rate)
    print("octave      dB")
    loudest = max(ea)
    worst_band = 0.0
    for centre, x, y in zip(bands, ea, eb):
        d = db(x, y)
        # Bands 60 dB under the loudest are noise floor: their change is inaudible.
        if x > loudest * 1e-6:
            worst_band = max(worst_band, abs(d))
        print(f"{centre:8.0f} Hz  {d:+6.2f}")
    print(f"largest window change {worst:.2f} dB, largest band change {worst_band:.2f} dB")


if __name__ == "__main__":
    main()
