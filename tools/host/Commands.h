#pragma once

#include "tools/host/CommandLine.h"

#include <ostream>

namespace brannoval::host
{

/** brannoval-host info: loads the plug-in and prints its report. */
juce::Result runInfoCommand (const HostOptions& options, std::ostream& out);

/** brannoval-host render: renders a WAV file or the demo through the plug-in and prints the figures. */
juce::Result runRenderCommand (const HostOptions& options, std::ostream& out);

} // namespace brannoval::host
