#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws the knob caps, pointing straight up, and the light laid over every cap. */
namespace capArt
{
/** A fluted pointer cap with its pointer tab, 258 pixels square. */
juce::Image pointerCap (juce::Colour body);

/** A small knurled cap with a white index line, 174 pixels square. */
juce::Image knurledCap (juce::Colour body);

/** Soft spherical shading with a highlight near the top, 150 pixels square. */
juce::Image capLight();
} // namespace capArt

/** Draws the chrome lever switch on its ringed bezel as a strip of 25 frames. */
namespace leverArt
{
constexpr int frameCount = 25;
constexpr int frameSize = 240;

/** Frame 0 has the lever up (vertical) or left (horizontal); the last frame down or right. */
juce::Image filmstrip (bool horizontal);
} // namespace leverArt
