#!/usr/bin/env python3
"""Turns a 44.1 kHz stereo WAV from `sandbox --audio-wav` into a small mono 22.05 kHz one.

usage: wav_to_mono_22k.py IN.wav OUT.wav
Left and right are averaged, then each pair of samples, which halves the rate and
filters above the new Nyquist frequency well enough for listening.
"""
import array
import sys
import wave


def main(src, dst):
    with wave.open(src) as w:
        if w.getsampwidth() != 2 or w.getframerate() != 44100:
            sys.exit(f"{src}: expected 16-bit samples at 44100 Hz")
        channels = w.getnchannels()
        data = array.array("h", w.readframes(w.getnframes()))
    mono = [sum(data[i:i + channels]) / channels for i in range(0, len(data), channels)]
    half = array.array("h", (int(round((mono[i] + mono[i + 1]) / 2)) for i in range(0, len(mono) - 1, 2)))
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(half.tobytes())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
