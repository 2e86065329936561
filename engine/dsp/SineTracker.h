#pragma once

#include <cmath>

namespace brannoval
{

/** The sine and cosine of an angle that moves in small steps. Each small step rotates the pair by
    the step's own sine and cosine, taken from their series (exact to rounding below 0.01 rad), and
    the pair is taken afresh from the angle every so often, so that rounding cannot build up. */
class SineTracker
{
public:
    void setAngle (double newAngle) noexcept
    {
        angle = newAngle;
        sine = std::sin (angle);
        cosine = std::cos (angle);
        stepsSinceExact = 0;
    }

    /** Follows an angle that has moved by a small amount since the last call. */
    void moveTo (double newAngle) noexcept
    {
        const auto step = newAngle - angle;

        if (step == 0.0)
            return;

        if (std::abs (step) >= largestSeriesStep || stepsSinceExact >= stepsBetweenExact)
        {
            setAngle (newAngle);
            return;
        }

        rotateBy (step);
        angle = newAngle;
        ++stepsSinceExact;
    }

    /** Rotates the pair by a step without keeping the angle (for angles kept elsewhere). */
    void rotateBy (double step) noexcept
    {
        if (step != lastStep)
        {
            lastStep = step;
            sineAndCosineOfStep (step, stepSine, stepCosine);
        }

        const auto nextSine = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = nextSine;
    }

    /** The sine and cosine of a step, from their series when it is small. */
    static void sineAndCosineOfStep (double step, double& sineOfStep, double& cosineOfStep) noexcept
    {
        if (std::abs (step) < shortSeriesStep)
        {
            // The next terms lie below the last place: step^7 / 5040 and step^6 / 720.
            const auto square = step * step;
            sineOfStep = step * (1.0 - square * (1.0 / 6.0) * (1.0 - square * (1.0 / 20.0)));
            cosineOfStep = 1.0 - square * 0.5 * (1.0 - square * (1.0 / 12.0));
        }
        else if (std::abs (step) < largestSeriesStep)
        {
            const auto square = step * step;
            sineOfStep = step * (1.0 - square / 6.0 * (1.0 - square / 20.0 * (1.0 - square / 42.0)));
            cosineOfStep = 1.0 - square / 2.0 * (1.0 - square / 12.0 * (1.0 - square / 30.0 * (1.0 - square / 56.0)));
        }
        else
        {
            sineOfStep = std::sin (step);
            cosineOfStep = std::cos (step);
        }
    }

    /** The angle moved back by half a turn. */
    void turnHalf() noexcept
    {
        sine = -sine;
        cosine = -cosine;
    }

    double getSine() const noexcept { return sine; }
    double getCosine() const noexcept { return cosine; }

private:
    static constexpr double shortSeriesStep = 0.002, largestSeriesStep = 0.01;
    static constexpr int stepsBetweenExact = 128;

    double angle = 0.0, sine = 0.0, cosine = 1.0;
    double lastStep = 0.0, stepSine = 0.0, stepCosine = 1.0;
    int stepsSinceExact = 0;
};

} // namespace brannoval
