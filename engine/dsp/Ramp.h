#pragma once

#include "engine/dsp/ApproximatelyEqual.h"

#include <cmath>

namespace brannoval
{

/** A per-sample value smoother that glides to its target in a fixed number of samples, either by
    equal additions (Linear) or by equal ratios (Multiplicative, for frequencies and Q). */
template<bool multiplicative>
class Ramp
{
public:
    /** Length in samples is floor(seconds × rate), worked out in double so that 20 ms at 48 kHz is
        960 samples, not 959. */
    void setLength (double seconds, double rate) noexcept
    {
        length = static_cast<int> (std::floor (seconds * rate));
        current = target;
        countdown = 0;
    }

    void setTarget (float newTarget) noexcept
    {
        if (approximatelyEqual (newTarget, target))
            return;

        if (length <= 0)
        {
            jumpTo (newTarget);
            return;
        }

        target = newTarget;
        countdown = length;

        if constexpr (multiplicative)
            step = std::exp ((std::log (std::abs (target)) - std::log (std::abs (current))) / static_cast<float> (countdown));
        else
            step = (target - current) / static_cast<float> (countdown);
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;

        if (countdown == 0)
            current = target;
        else
            applySteps (1);

        return current;
    }

    float advance (int numSamples) noexcept
    {
        if (numSamples >= countdown)
        {
            current = target;
            countdown = 0;
        }
        else
        {
            applySteps (numSamples);
            countdown -= numSamples;
        }

        return current;
    }

    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }

    bool isIdle() const noexcept { return countdown <= 0; }
    bool isFullyOff() const noexcept { return isIdle() && target <= 0.0f; }

private:
    void applySteps (int numSteps) noexcept
    {
        if constexpr (multiplicative)
            current *= numSteps == 1 ? step : std::pow (step, static_cast<float> (numSteps));
        else
            current += static_cast<float> (numSteps) * step;
    }

    float current = multiplicative ? 1.0f : 0.0f;
    float target = multiplicative ? 1.0f : 0.0f;
    float step = multiplicative ? 1.0f : 0.0f;
    int countdown = 0;
    int length = 0;
};

using LinearRamp = Ramp<false>;
using MultiplicativeRamp = Ramp<true>;

} // namespace brannoval
