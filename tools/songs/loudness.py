"""EBU R128 loudness of 16-bit PCM, measured by Debian's libebur128 (package libebur128-1).

    measure(frames, channels, rate) -> Loudness(integrated LUFS, true peak dBTP)
    measure_wav(path)               -> the same for a WAVE file

The songs are normalised to TARGET_LUFS with their true peak at most PEAK_CEILING_DBTP; the
check of the shipped songs allows TOLERANCE_LU either side of the target.
"""
import ctypes
import ctypes.util
import math
import wave
from dataclasses import dataclass

TARGET_LUFS = -14.0
PEAK_CEILING_DBTP = -1.0
TOLERANCE_LU = 1.0

_MODE_I = (1 << 2) | (1 << 0)
_MODE_TRUE_PEAK = (1 << 5) | (1 << 0) | (1 << 4) | (1 << 0)


class LoudnessError(Exception):
    pass


@dataclass
class Loudness:
    integrated: float  # LUFS
    true_peak: float  # dBTP, the loudest channel


def _library():
    name = ctypes.util.find_library("ebur128") or "libebur128.so.1"
    try:
        lib = ctypes.CDLL(name)
    except OSError as error:
        raise LoudnessError(f"libebur128 not found ({error}): install the Debian package libebur128-1") from error
    lib.ebur128_init.restype = ctypes.c_void_p
    lib.ebur128_init.argtypes = [ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.ebur128_destroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
    lib.ebur128_add_frames_short.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    lib.ebur128_loudness_global.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
    lib.ebur128_true_peak.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_double)]
    return lib


def available():
    try:
        _library()
        return True
    except LoudnessError:
        return False


def measure(frames, channels, rate):
    """`frames`: interleaved little-endian 16-bit samples (bytes or an array of shorts)."""
    lib = _library()
    data = bytes(frames)
    count = len(data) // (2 * channels)
    if count == 0:
        raise LoudnessError("no samples to measure")
    state = ctypes.c_void_p(lib.ebur128_init(channels, rate, _MODE_I | _MODE_TRUE_PEAK))
    if not state:
        raise LoudnessError(f"libebur128 cannot measure {channels} channels at {rate} Hz")
    try:
        buffer = ctypes.create_string_buffer(data, len(data))
        if lib.ebur128_add_frames_short(state, buffer, count) != 0:
            raise LoudnessError("libebur128 refused the samples")
        integrated = ctypes.c_double()
        if lib.ebur128_loudness_global(state, ctypes.byref(integrated)) != 0:
            raise LoudnessError("libebur128 gave no integrated loudness")
        peak = 0.0
        for channel in range(channels):
            value = ctypes.c_double()
            if lib.ebur128_true_peak(state, channel, ctypes.byref(value)) != 0:
                raise LoudnessError("libebur128 gave no true peak")
            peak = max(peak, value.value)
    finally:
        lib.ebur128_destroy(ctypes.byref(state))
    return Loudness(integrated.value, 20 * math.log10(peak) if peak > 0 else -math.inf)


def measure_wav(path):
    with wave.open(str(path), "rb") as w:
        if w.getsampwidth() != 2:
            raise LoudnessError(f"{path}: expected 16-bit samples")
        return measure(w.readframes(w.getnframes()), w.getnchannels(), w.getframerate())
