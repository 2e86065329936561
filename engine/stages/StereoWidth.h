#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/FirstOrderFilter.h"

#include <array>
#include <cstddef>
#include <vector>

namespace brannoval
{

/** The mid/side width stage at the base rate. Below 100 % it scales the side signal down to mono;
    above, it folds the side's low end to mono, brightens the side and adds an ambience made from
    the delayed (or all-pass smeared) mid. At exactly 100 % it leaves the audio untouched. */
class StereoWidth
{
public:
    /** Sizes the delays and designs the filters; the decorrelator is chosen here, from the
        environment variable BRANNOVAL_WIDTH ("allpass" in any letter case selects the all-pass
        smear, anything else the 7 ms delay). */
    void prepare (double sampleRate);
    void clear() noexcept;

    /** Processes a stereo chunk in place; the width (1 = 100 %) glides from widthStart to widthEnd. */
    void process (float* left, float* right, int numSamples, float widthStart, float widthEnd) noexcept;

    bool usesAllpass() const noexcept { return allpassMode; }

private:
    /** A Schroeder all-pass whose delay is its buffer's length, with a gain coefficient of 0.5. */
    struct AllpassSection
    {
        std::vector<float> buffer;
        size_t position = 0;

        double process (double x) noexcept;
    };

    double ambienceSource (double mid) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> midDelay;
    int midWriteIndex = 0;
    int haasDelay = 0;
    int preDelay = 0;
    std::array<Biquad, 2> ambienceHighPass;
    std::array<Biquad, 2> sideHighPass;
    FirstOrderFilter<double> sideTilt;
    FirstOrderFilter<double> ambienceTilt;
    std::array<AllpassSection, 3> allpass;
    bool allpassMode = false;
};

} // namespace brannoval
