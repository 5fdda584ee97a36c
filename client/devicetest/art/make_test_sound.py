#!/usr/bin/env python3
"""Writes the speaker test's sound: a 1.5 s two-tone chime (880 Hz, then
660 Hz), 22.05 kHz mono, MP3 at 48 kbit/s, encoded with the system's LAME
library. Run it again after changing the sound:
    python3 client/devicetest/art/make_test_sound.py client/devicetest/Speaker_Test_Audio.mp3
"""
import array
import ctypes
import math
import sys

RATE = 22050
SECONDS = 1.5


def samples():
    out = array.array("h")
    total = int(RATE * SECONDS)
    for i in range(total):
        t = i / RATE
        freq = 880.0 if t < SECONDS / 2 else 660.0
        fade = min(1.0, i / 400.0, (total - i) / 2000.0)
        out.append(int(12000 * fade * math.sin(2 * math.pi * freq * t)))
    return out


def main(path):
    lame = ctypes.CDLL("libmp3lame.so.0")
    lame.lame_init.restype = ctypes.c_void_p
    flags = ctypes.c_void_p(lame.lame_init())
    lame.lame_set_in_samplerate(flags, RATE)
    lame.lame_set_out_samplerate(flags, RATE)
    lame.lame_set_num_channels(flags, 1)
    lame.lame_set_mode(flags, 3)  # mono
    lame.lame_set_brate(flags, 48)
    if lame.lame_init_params(flags) < 0:
        raise SystemExit("lame_init_params failed")
    pcm = samples()
    buf = (ctypes.c_short * len(pcm)).from_buffer(pcm)
    out = ctypes.create_string_buffer(len(pcm) * 2 + 7200)
    n = lame.lame_encode_buffer(flags, buf, buf, len(pcm), out, len(out))
    tail = ctypes.create_string_buffer(7200)
    m = lame.lame_encode_flush(flags, tail, len(tail))
    lame.lame_close(flags)
    if n < 0 or m < 0:
        raise SystemExit("encoding failed")
    with open(path, "wb") as f:
        f.write(out.raw[:n] + tail.raw[:m])
    print("wrote", path, n + m, "bytes")


if __name__ == "__main__":
    main(sys.argv[1])
