#pragma once

#include <juce_core/juce_core.h>

namespace brannoval::host
{

/** Render progress on stderr: a line updated in place when stderr is a terminal, otherwise a line per
    tenth, once the render has run for a while. Silent for quick renders into a file or pipe. */
class Progress
{
public:
    Progress();
    ~Progress();

    /** fraction: 0..1 of the work done. */
    void update (double fraction);

private:
    void showOnTerminal (int percent);
    void showAsLine (int percent);

    const bool onTerminal;
    const double startMs;
    double lastShownMs = 0.0;
    int lastPercent = -1;
    bool shownOnTerminal = false;
};

} // namespace brannoval::host
