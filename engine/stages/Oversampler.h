#pragma once

#include <array>
#include <vector>

namespace brannoval
{

/** 4x oversampling in two half-band stages with JUCE's equiripple FIR designs at their highest
    quality, and the same fractional delay after them that makes the latency a whole number: its
    output and latency are those of juce::dsp::Oversampling<float> built that way. The filters keep
    their input history in linear buffers that move their tail to the front once per chunk, and each
    tap is applied to a whole chunk at once, so no state is shifted per sample. */
class Oversampler
{
public:
    static constexpr int factor = 4;
    static constexpr int maxChannels = 2;

    /** Designs the filters and sizes every buffer for chunks of at most maxBaseSamples. */
    void prepare (int maxBaseSamples);

    void reset() noexcept;

    /** The delay from input to output in base-rate samples, a whole number. */
    float getLatencyInSamples() const noexcept { return latency; }

    /** Up-samples numSamples of each channel; the result, factor x numSamples long, stays valid
        until the next call and may be processed in place. */
    float* const* processUp (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Down-samples the up-sampled buffers back into channels. */
    void processDown (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    /** One 2x stage. Its half-band filters have every other tap 0 and the middle one 0.5: only the
        even taps of each symmetric half are kept. */
    struct HalfBandStage
    {
        void design (float upTransition, float upStopbandDb, float downTransition, float downStopbandDb, int maxInputSamples);
        void reset() noexcept;
        float latency() const noexcept;

        void up (int channel, const float* input, float* output, int numSamples) noexcept;
        void down (int channel, const float* input, float* output, int numSamples) noexcept;

        std::vector<float> upTaps, downTaps;
        int upOrder = 0, downOrder = 0;
        // Per channel: the inputs of up(), and the even and odd inputs of down(), each after the
        // history its filter needs.
        std::array<std::vector<float>, maxChannels> upHistory, downEvenHistory, downOddHistory;
        std::vector<float> sums;
    };

    HalfBandStage first, second;
    std::array<std::vector<float>, maxChannels> middle, upsampled;
    std::array<float*, maxChannels> upsampledPointers {};
    float latency = 0.0f;

    // First-order Thiran allpass that tops the stages' latency up to a whole number of samples.
    float allpassCoefficient = 0.0f;
    bool allpassInUse = false;
    std::array<float, maxChannels> allpassInput {}, allpassOutput {};
};

} // namespace brannoval
