/*
 * Shows how far a render has come on stderr, in one of two modes fixed when the object is
 * constructed. Both modes keep the last percentage shown in lastPercent, so repeated updates with
 * the same value print nothing.
 */
#include "tools/host/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace brannoval::host
{

namespace
{
    constexpr double longRenderMs = 2000.0;
    constexpr double terminalUpdateMs = 100.0;
    constexpr int lineStepPercent = 10;

    double nowMs()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
} // namespace

Progress::Progress() :
    onTerminal (isatty (fileno (stderr)) != 0), startMs (nowMs())
{
}

Progress::~Progress()
{
    if (shownOnTerminal)
    {
        // Blanks the line with 24 spaces, enough for the 18 characters of "Rendering... 100 %",
        // and leaves the cursor at its start.
        std::fprintf (stderr, "\r%*s\r", 24, "");
        std::fflush (stderr);
    }
}

void Progress::update (double fraction)
{
    const auto percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));

    if (onTerminal)
        showOnTerminal (percent);
    else if (nowMs() - startMs > longRenderMs)
        showAsLine (percent);
}

void Progress::showOnTerminal (int percent)
{
    const auto now = nowMs();

    if (percent == lastPercent || now - lastShownMs < terminalUpdateMs)
        return;

    std::fprintf (stderr, "\rRendering... %3d %%", percent);
    std::fflush (stderr);
    lastShownMs = now;
    lastPercent = percent;
    shownOnTerminal = true;
}

void Progress::showAsLine (int percent)
{
    // Integer division rounds down to a tenth: 37 gives 30. After 10, a jump to 45 prints just 40.
    const auto step = percent / lineStepPercent * lineStepPercent;

    if (step <= lastPercent)
        return;

    std::fprintf (stderr, "Rendering... %d %%\n", step);
    std::fflush (stderr);
    lastPercent = step;
}

} // namespace brannoval::host
