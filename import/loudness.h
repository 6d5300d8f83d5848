#pragma once
// A song's loudness as EBU R128 measures it (integrated, gated, K-weighted: libebur128) and its
// true peak: the sample peak of the signal oversampled four times, the level a converter may
// reach between samples. The true peak is estimated here rather than by libebur128, whose
// oversampling filter would cost more than the rest of an import; only the stretches near the
// loudest samples so far are oversampled, since no inter-sample peak rises 6 dB above its
// neighbours.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace starhop {

class LoudnessMeter {
public:
    LoudnessMeter(int channels, int frequency);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // `count` interleaved frames.
    void Add(const float* frames, std::size_t count);
    // LUFS; -inf for silence.
    [[nodiscard]] double IntegratedLufs() const;
    // dBTP; -inf for silence.
    [[nodiscard]] double TruePeakDb() const;

private:
    static constexpr std::size_t kTaps = 12;
    // The last kTaps samples twice over, so the newest kTaps always lie side by side.
    struct Channel {
        std::array<float, 2 * kTaps> history{};
        std::size_t next = 0;
    };
    struct Meter;  // libebur128's state
    std::unique_ptr<Meter> meter_;
    int channels_ = 0;
    std::vector<Channel> history_;
    float peak_ = 0;
};

}  // namespace starhop
