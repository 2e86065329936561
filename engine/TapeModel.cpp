#include "engine/TapeModel.h"

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr float centreDelaySeconds = 0.006f;
    constexpr double maxModulationSeconds = 0.0055;
}

int TapeModel::centreDelayFor (double baseRate) noexcept
{
    return static_cast<int> (std::lround (static_cast<double> (centreDelaySeconds) * baseRate));
}

void TapeModel::prepare (double baseRate, double oversampledRate)
{
    sampleRate = oversampledRate;
    centreDelay = static_cast<float> (4 * centreDelayFor (baseRate));
    maxModulation = static_cast<float> (maxModulationSeconds * sampleRate);

    const auto length = static_cast<size_t> (std::ceil (maxModulation + centreDelay)) + 8;

    for (auto& line : delayLines)
        line.assign (length, 0.0f);

    clear();
}

void TapeModel::clear() noexcept
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
}

void TapeModel::process (float* const* channels, int numChannels, int numSamples, float, float) noexcept
{
    const auto length = static_cast<int> (delayLines[0].size());
    const auto delay = static_cast<int> (centreDelay);

    for (int j = 0; j < numSamples; ++j)
    {
        auto readIndex = writeIndex - delay;

        if (readIndex < 0)
            readIndex += length;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& line = delayLines[static_cast<size_t> (c)];
            line[static_cast<size_t> (writeIndex)] = channels[c][j];
            channels[c][j] = line[static_cast<size_t> (readIndex)];
        }

        writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
    }
}

} // namespace brannoval
