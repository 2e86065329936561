#include "engine/stages/TapeHysteresis.h"

// Four-wide vectors pass only between helpers that are forced inline, never across a call: GCC's
// note that their ABI differs without AVX does not apply to this file.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace brannoval
{

namespace
{
    // Saturation, pinning, inter-domain coupling.
    constexpr double saturation = 15.9;
    constexpr double pinning = 1.23;
    constexpr double coupling = 0.0016;
    constexpr double largestFieldStep = 0.6;
    constexpr int mostFieldSteps = 4;
    constexpr double smallestDenominator = 0.000001;
} // namespace

void TapeHysteresis::clear() noexcept
{
    state = {};
}

[[gnu::always_inline]] inline Lanes TapeHysteresis::processSample (State& state, Lanes field, double c) noexcept
{
    const auto previousField = state.lastField;
    auto m = state.magnetisation;

    const auto fieldChange = field - previousField;
    const auto direction = lanes::select (fieldChange >= lanes::broadcast (0.0), lanes::broadcast (1.0), lanes::broadcast (-1.0));

    // Up to four midpoint steps, so that no step moves the field by more than 0.6.
    const auto stepsNeeded = lanes::abs (fieldChange) / lanes::broadcast (largestFieldStep);
    const auto rounded = lanes::roundToWhole (stepsNeeded);
    const auto ceiling = lanes::select (rounded < stepsNeeded, rounded + lanes::broadcast (1.0), rounded);
    const auto steps = lanes::select (ceiling == ceiling, lanes::clamp (ceiling, 1.0, static_cast<double> (mostFieldSteps)), lanes::broadcast (1.0));
    const auto step = fieldChange / steps;

    // e^(2h) at every field the steps visit: from e^(2 Hp), half a step at a time by the factor
    // e^step, both taken with e^(2H) for the next sample in one four-wide exponential.
    Lanes exponents[2] { field + field, step };
    Lanes exponentials[2];
    lanes::split (lanes::exp (lanes::join (exponents)), exponentials);
    const auto fieldExponential = exponentials[0];
    const auto halfStepFactor = exponentials[1];

    const auto pinningTerm = direction * lanes::broadcast (pinning * (1.0 - c));
    const auto one = lanes::broadcast (1.0);
    const auto zero = lanes::broadcast (0.0);
    const auto smallSlope = saturation / 3.0;

    // dM/dH of the model. With e = e^(2x) - 1 and s = e x, the Langevin function is L = Q / s with
    // Q = (e + 2) x - e, and its slope is L' = P / s^2 with P = e^2 - 4 x^2 (e + 1); multiplying
    // through by s leaves a single division. Below |x| = 0.0001, L = x / 3 and L' = 1 / 3.
    const auto slope = [&] (Lanes h, Lanes hExponential, Lanes mx)
    {
        const auto x = h + lanes::broadcast (coupling) * mx;

        // e^(2x) - 1 = e^(2h) e^(2 a M) - 1: the field's part does not wait for the magnetisation,
        // whose own part (|2 a M| <= 0.051) is a short series. Near x = 0, where the two parts
        // would cancel, the series of 2x itself.
        const auto magnetisationPart = lanes::expm1Small (lanes::broadcast (2.0 * coupling) * mx);
        auto e = (hExponential - one) + hExponential * magnetisationPart;
        const auto nearZero = lanes::abs (x + x) < lanes::broadcast (0.05);

        if (nearZero[0] || nearZero[1])
            e = lanes::select (nearZero, lanes::expm1Small (x + x), e);
        const auto s = e * x;
        const auto q = (e + lanes::broadcast (2.0)) * x - e;
        const auto p = e * e - lanes::broadcast (4.0) * x * x * (e + one);

        // The distance d = Man - M and the denominator den = pinning term - coupling d, both times s.
        const auto distance = lanes::broadcast (saturation) * q - mx * s;
        auto denominator = pinningTerm * s - lanes::broadcast (coupling) * distance;
        const auto floorScaled = lanes::broadcast (smallestDenominator) * s;
        denominator = lanes::select (lanes::abs (denominator) < floorScaled, lanes::copySign (floorScaled, denominator + zero), denominator);

        const auto irreversible = lanes::select (direction * distance > zero, lanes::broadcast (1.0 - c) * distance * s * s, zero);
        const auto general = (lanes::broadcast (c * saturation) * p * denominator + irreversible) / (denominator * (s * s - lanes::broadcast (c * coupling * saturation) * p));

        // Near x = 0 (rarely), the same formula unscaled with L = x / 3 and L' = 1 / 3.
        const auto near = lanes::abs (x) < lanes::broadcast (0.0001);

        if (! (near[0] || near[1]))
            return general;

        const auto smallDistance = lanes::broadcast (smallSlope) * x - mx;
        auto smallDenominator = pinningTerm - lanes::broadcast (coupling) * smallDistance;
        smallDenominator = lanes::select (lanes::abs (smallDenominator) < lanes::broadcast (smallestDenominator),
                                          lanes::copySign (lanes::broadcast (smallestDenominator), smallDenominator + zero), smallDenominator);
        const auto smallIrreversible = lanes::select (direction * smallDistance > zero, lanes::broadcast (1.0 - c) * smallDistance, zero);
        const auto small = (lanes::broadcast (c * smallSlope) * smallDenominator + smallIrreversible) / (smallDenominator * lanes::broadcast (1.0 - c * coupling * smallSlope));

        return lanes::select (near, small, general);
    };

    const auto mostSteps = static_cast<int> (lanes::largest (steps));
    auto hExponential = state.lastFieldExponential;

    for (int i = 0; i < mostSteps; ++i)
    {
        const auto index = lanes::broadcast (static_cast<double> (i));
        const auto k1 = slope (previousField + index * step, hExponential, m);
        const auto halfway = m + lanes::broadcast (0.5) * step * k1;
        hExponential *= halfStepFactor;
        const auto k2 = slope (previousField + (index + lanes::broadcast (0.5)) * step, hExponential, halfway);
        hExponential *= halfStepFactor;
        m = lanes::select (index < steps, m + step * k2, m);
    }

    const auto finite = (m - m) == zero;
    m = lanes::clamp (lanes::select (finite, m, zero), -saturation, saturation);
    state.magnetisation = m;
    state.lastField = field;
    state.lastFieldExponential = fieldExponential;
    return m;
}

BRANNOVAL_WITH_FMA_CLONE
void TapeHysteresis::process (Lanes* fields, int length, const double* reversibilities) noexcept
{
    // The whole span in one call, the state in registers and the constants loaded once.
    auto spanState = state;

    for (int j = 0; j < length; ++j)
        fields[j] = processSample (spanState, fields[j], reversibilities[j]);

    state = spanState;
}

} // namespace brannoval
