#pragma once

#include "tools/art/PanelArt.h"

/** Writes layout.json from the design and the measured printing of the art. */
namespace layoutWriter
{
juce::String layoutJson (const std::vector<PanelArt::KnobPrinting>& printing, int pointerCapSize, int knurledCapSize, int lightSize);
}
