#!/usr/bin/env python3
"""Writes assets/Sounds/reminder.wav, the reminder's chime: two bell-like
notes (a falling major third), 16-bit mono at 22,050 Hz, under a second.

    python3 tools/make_reminder_chime.py [output.wav]

Only the standard library is used; the output is the same on every run.
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
LENGTH = 0.9  # seconds
# (start in seconds, frequency in Hz, loudness)
NOTES = [(0.0, 1318.51, 0.55), (0.22, 1046.50, 0.6)]
# A bell's partials: (frequency ratio, relative loudness, decay per second).
PARTIALS = [(1.0, 1.0, 5.0), (2.0, 0.35, 9.0), (3.01, 0.12, 14.0)]


def sample(t: float) -> float:
    value = 0.0
    for start, freq, loud in NOTES:
        dt = t - start
        if dt < 0:
            continue
        attack = min(1.0, dt / 0.004)  # no click at the note's start
        for ratio, rel, decay in PARTIALS:
            value += loud * rel * attack * math.exp(-decay * dt) * math.sin(2 * math.pi * freq * ratio * dt)
    # A short fade at the end.
    tail = LENGTH - t
    if tail < 0.05:
        value *= max(tail, 0.0) / 0.05
    return value


def main() -> None:
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets/Sounds/reminder.wav"
    out.parent.mkdir(parents=True, exist_ok=True)
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        v = max(-1.0, min(1.0, 0.5 * sample(i / RATE)))
        frames += struct.pack("<h", int(round(v * 32767)))
    with wave.open(str(out), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
