#include "tests/engine/support/SineSteps.h"

#include <algorithm>
#include <cmath>

namespace brannoval::test
{

// The largest step a sine may take is 2 A sin(π f / fs). A is taken as the largest amplitude
// within one period either side, so that level changes the settings make are allowed for; each
// amplitude comes from three neighbours, A² = (y[n]² - y[n-1] y[n+1]) / sin²(2π f / fs), which
// for a sine is exact whatever the sampling phase and follows a sine whose level or phase glides.
// The two estimates that straddle the step being judged are left out: a click would inflate them
// and so excuse itself.
float worstStepRatio (const std::vector<float>& samples, size_t from, double frequencyHz, double sampleRate)
{
    const auto omega = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    const auto stepPerAmplitude = 2.0 * std::sin (omega / 2.0);
    const auto period = static_cast<size_t> (std::ceil (sampleRate / frequencyHz));

    std::vector<double> amplitude (samples.size(), 0.0);

    for (size_t n = 1; n + 1 < samples.size(); ++n)
    {
        const auto y = static_cast<double> (samples[n]);
        const auto product = static_cast<double> (samples[n - 1]) * static_cast<double> (samples[n + 1]);
        amplitude[n] = std::sqrt (std::max (0.0, y * y - product)) / std::sin (omega);
    }

    auto worst = 0.0f;

    for (auto i = from; i + period + 1 < samples.size(); ++i)
    {
        const auto begin = amplitude.begin();
        const auto local = std::max (*std::max_element (begin + static_cast<long> (i - period), begin + static_cast<long> (i - 1)),
                                     *std::max_element (begin + static_cast<long> (i + 1), begin + static_cast<long> (i + period)));
        const auto step = std::abs (static_cast<double> (samples[i]) - static_cast<double> (samples[i - 1]));
        worst = std::max (worst, static_cast<float> (step / (stepPerAmplitude * local)));
    }

    return worst;
}

} // namespace brannoval::test
