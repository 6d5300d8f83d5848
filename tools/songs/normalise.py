"""Brings a rendered song to the shipped loudness: a gain to TARGET_LUFS (EBU R128 integrated)
and a look-ahead limiter that keeps the true peak (4x oversampled) under a ceiling, repeated
until the limited song measures the target. Needs numpy (Debian: python3-numpy) and libebur128.

    normalise(frames, rate, ceiling_dbtp) -> (16-bit stereo frames, Loudness of them)
"""
import numpy as np

import loudness

OVERSAMPLE = 4
HALF_TAPS = 16  # interpolation taps on either side of a fractional point
# The gain is down this soon before a peak arrives (short: a longer duck blurs the beats'
# onsets), stays down this long after it and comes back up over the release.
ATTACK_SECONDS = 0.001
HOLD_SECONDS = 0.030
RELEASE_SECONDS = 0.100
CONVERGED_LU = 0.05
ROUNDS = 10


def _interpolation_kernels():
    """Windowed-sinc kernels for the fractional points 1/4, 2/4, 3/4 between two samples."""
    k = np.arange(-HALF_TAPS + 1, HALF_TAPS + 1)
    kernels = []
    for step in range(1, OVERSAMPLE):
        x = step / OVERSAMPLE - k
        window = 0.5 + 0.5 * np.cos(np.pi * x / (HALF_TAPS + 1))
        kernels.append(np.sinc(x) * window)
    return kernels


KERNELS = _interpolation_kernels()


def true_peak_envelope(x):
    """For every sample n, the largest magnitude over the channels at n and the oversampled
    points between n and n + 1."""
    envelope = np.max(np.abs(x), axis=1)
    for channel in range(x.shape[1]):
        padded = np.pad(x[:, channel], (HALF_TAPS - 1, HALF_TAPS))
        for kernel in KERNELS:
            envelope = np.maximum(envelope, np.abs(np.correlate(padded, kernel, mode="valid")))
    return envelope


def moving_min(values, before, after):
    """out[n] = min(values[n - before : n + after + 1]), 1 beyond the ends (van Herk / Gil-Werman)."""
    width = before + after + 1
    padded = np.pad(values, (before, after), constant_values=1.0)
    blocks = -(-len(padded) // width)
    padded = np.pad(padded, (0, blocks * width - len(padded) + width), constant_values=1.0)
    shaped = padded.reshape(-1, width)
    prefix = np.minimum.accumulate(shaped, axis=1).ravel()
    suffix = np.minimum.accumulate(shaped[:, ::-1], axis=1)[:, ::-1].ravel()
    n = len(values)
    return np.minimum(suffix[:n], prefix[width - 1:width - 1 + n])


def moving_mean_behind(values, width):
    """out[n] = mean(values[n - width + 1 : n + 1]), 1 before the start."""
    padded = np.concatenate([np.ones(width - 1), values])
    sums = np.cumsum(np.concatenate([[0.0], padded]))
    return (sums[width:] - sums[:-width]) / width


def limit(x, ceiling, rate):
    """Gain per sample so that no true peak exceeds `ceiling` (linear). Every sample's gain is the
    mean of minima that all include the sample's own need, so it never lets a peak through; the
    release then follows the mean of the gains behind, which only ever lowers it further."""
    need = np.minimum(1.0, ceiling / np.maximum(true_peak_envelope(x), 1e-12))
    attack = max(1, round(ATTACK_SECONDS * rate))
    hold = round(HOLD_SECONDS * rate)
    gain = moving_mean_behind(moving_min(need, hold, attack - 1), attack)
    gain = np.minimum(gain, moving_mean_behind(gain, max(1, round(RELEASE_SECONDS * rate))))
    return x * gain[:, None]


def to_pcm(x):
    return np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")


def normalise(frames, rate, ceiling_dbtp, target_lufs=loudness.TARGET_LUFS):
    """`frames`: 16-bit stereo samples. Returns the normalised 16-bit frames and their loudness."""
    x = np.frombuffer(bytes(frames), dtype="<i2").reshape(-1, 2).astype(np.float64) / 32768.0
    start = loudness.measure(frames, 2, rate)
    ceiling = 10 ** (ceiling_dbtp / 20)
    gain_db = target_lufs - start.integrated
    for _ in range(ROUNDS):
        pcm = to_pcm(limit(x * 10 ** (gain_db / 20), ceiling, rate))
        measured = loudness.measure(pcm.tobytes(), 2, rate)
        if abs(measured.integrated - target_lufs) <= CONVERGED_LU:
            break
        # The limiter took loudness off the peaks: ask for that much more before it.
        gain_db += target_lufs - measured.integrated
    return pcm.tobytes(), measured
