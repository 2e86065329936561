#include "tests/engine/support/BaseRateSupport.h"
#include "tests/engine/support/SineSteps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brannoval::test;

constexpr double rate = 48000.0;
constexpr int blockSize = 64;

// A knob swept up and back down (or a switch flipped at uneven intervals, some inside a fade,
// some after it settles) while a sine plays at -6 dBFS. Where the EQ boosts the sine by up to
// 12 dB the sine plays 12 dB lower, so that it still leaves the EQ at -6 dBFS: louder, the colour
// stage's saturation would flatten its peaks and steepen it legitimately.
struct Movement
{
    const char* parameter;
    float from, to;
    bool flip;
    double frequencyHz;
    Settings settings;
    float boostDb = 0.0f;
};

const Movement movements[] {
    // Cut filters.
    { "lowCut", 0.0f, 8.0f, false, 200.0, { { "filtersOn", 1.0f } } },
    { "highCut", 0.0f, 6.0f, false, 3000.0, { { "filtersOn", 1.0f } } },
    { "filtersOn", 0.0f, 1.0f, true, 300.0, { { "lowCut", 8.0f }, { "highCut", 6.0f } } },
    // EQ section and bands.
    { "eqOn", 0.0f, 1.0f, true, 1000.0, { { "highMidGain", 12.0f }, { "lowGain", -12.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -30.0f } }, 12.0f },
    { "eqOn", 0.0f, 1.0f, true, 1000.0, { { "highMidGain", -12.0f }, { "highShape", 0.07f }, { "highShelfGain", 12.0f } } },
    { "lowFreq", 0.0f, 4.0f, false, 60.0, { { "eqOn", 1.0f }, { "lowGain", 12.0f } }, 12.0f },
    { "lowGain", -12.0f, 12.0f, false, 60.0, { { "eqOn", 1.0f } }, 12.0f },
    { "lowShape", 0.0f, 1.0f, false, 100.0, { { "eqOn", 1.0f }, { "lowGain", 12.0f } }, 12.0f },
    { "lowMidFreq", 0.0f, 4.0f, false, 300.0, { { "eqOn", 1.0f }, { "lowMidGain", 12.0f } }, 12.0f },
    { "lowMidGain", -12.0f, 12.0f, false, 300.0, { { "eqOn", 1.0f } }, 12.0f },
    { "lowMidQ", 0.4f, 3.0f, false, 300.0, { { "eqOn", 1.0f }, { "lowMidGain", -12.0f } } },
    { "highMidFreq", 0.0f, 4.0f, false, 1000.0, { { "eqOn", 1.0f }, { "highMidGain", 12.0f } }, 12.0f },
    { "highMidGain", -12.0f, 12.0f, false, 1000.0, { { "eqOn", 1.0f } }, 12.0f },
    { "highMidQ", 0.4f, 3.0f, false, 1000.0, { { "eqOn", 1.0f }, { "highMidGain", 12.0f } }, 12.0f },
    { "highShelfFreq", 0.0f, 4.0f, false, 6000.0, { { "eqOn", 1.0f }, { "highShelfGain", 12.0f }, { "highShape", 1.0f } }, 12.0f },
    { "highShelfGain", -12.0f, 12.0f, false, 4000.0, { { "eqOn", 1.0f } }, 12.0f },
    { "highShape", 0.0f, 1.0f, false, 4000.0, { { "eqOn", 1.0f }, { "highShelfGain", 12.0f }, { "highShelfFreq", 0.0f } }, 12.0f },
    { "highMidDynamic", 0.0f, 1.0f, true, 1000.0, { { "eqOn", 1.0f }, { "highMidDynamicThreshold", -30.0f } } },
    { "lowDynamic", 0.0f, 1.0f, true, 60.0, { { "eqOn", 1.0f }, { "lowDynamicThreshold", -30.0f } } },
    { "highMidDynamicThreshold", -40.0f, 0.0f, false, 1000.0, { { "eqOn", 1.0f }, { "highMidDynamic", 1.0f } } },
    { "highDynamicThreshold", -40.0f, 0.0f, false, 6000.0, { { "eqOn", 1.0f }, { "highDynamic", 1.0f }, { "highShelfFreq", 0.0f } } },
    // Transient shaper, on a low sine whose envelopes ripple enough for the shaper to lift it by
    // more than a decibel.
    { "transientOn", 0.0f, 1.0f, true, 60.0, { { "punch", 100.0f }, { "sustain", 100.0f } } },
    { "punch", -100.0f, 100.0f, false, 60.0, { { "transientOn", 1.0f }, { "sustain", 100.0f } } },
    { "sustain", -100.0f, 100.0f, false, 60.0, { { "transientOn", 1.0f }, { "punch", 100.0f } } },
    { "transientPosition", 0.0f, 1.0f, true, 60.0, { { "transientOn", 1.0f }, { "punch", 100.0f }, { "sustain", 100.0f } } },
    // Width.
    { "width", 0.0f, 150.0f, false, 200.0, {} },
    { "width", 100.0f, 150.0f, true, 200.0, {} },
    // Limiter, switched on and off with its ceiling far below the sine.
    { "limit", 0.0f, -12.0f, true, 1000.0, {} },
};

TEST (BaseRateStages, MovingAnyControlWhileASinePlaysNeverSteps)
{
    constexpr int numBlocks = 1200; // 1.6 s
    const auto startBlock = 150;

    for (const auto& movement : movements)
    {
        auto harness = baseRateHarness (movement.settings, rate, blockSize);
        harness.set (movement.parameter, movement.from);
        harness.prepare();

        // Left and right a third of a cycle apart, so the width stage has a side signal to work on.
        const auto amplitude = 0.5f * std::pow (10.0f, -movement.boostDb / 20.0f);
        const auto left = sineWithPhase (movement.frequencyHz, rate, numBlocks * blockSize, amplitude, 0.0);
        const auto right = sineWithPhase (movement.frequencyHz, rate, numBlocks * blockSize, amplitude, juce::MathConstants<double>::twoPi / 3.0);
        Channels output (2);
        juce::Random random (5);
        auto flipIn = 1;
        auto flipped = false;

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b >= startBlock)
            {
                if (movement.flip)
                {
                    if (--flipIn == 0)
                    {
                        flipped = ! flipped;
                        harness.set (movement.parameter, flipped ? movement.to : movement.from);
                        flipIn = 1 + random.nextInt (30);
                    }
                }
                else
                {
                    // Up over the first half, back down over the second.
                    const auto progress = static_cast<float> (b - startBlock) / static_cast<float> (numBlocks - startBlock);
                    const auto triangle = 1.0f - std::abs (2.0f * progress - 1.0f);
                    harness.set (movement.parameter, movement.from + (movement.to - movement.from) * triangle);
                }
            }

            const auto offset = static_cast<long> (b * blockSize);
            const auto block = harness.process (Channels { { left.begin() + offset, left.begin() + offset + blockSize },
                                                           { right.begin() + offset, right.begin() + offset + blockSize } });

            for (size_t c = 0; c < 2; ++c)
                output[c].insert (output[c].end(), block[c].begin(), block[c].end());
        }

        // From a little before the first change reaches the output.
        const auto from = static_cast<size_t> (startBlock * blockSize - 2048);

        for (size_t c = 0; c < 2; ++c)
            EXPECT_LT (worstStepRatio (output[c], from, movement.frequencyHz, rate), 1.02f)
                << movement.parameter << " " << movement.from << " to " << movement.to << ", channel " << c;
    }
}

} // namespace
