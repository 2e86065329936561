#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <optional>

/** The editor's window sizes and the settings file that remembers the chosen one for every instance. */
namespace brannoval::window
{

/** The sizes offered, in percent; 100 % is three quarters of the design size. */
inline constexpr std::array<int, 3> choices { 100, 125, 150 };

/** The maker's settings file, shared by every instance in the process (Settings.xml in the
    maker's settings folder). */
juce::PropertiesFile& settings();

/** The stored size choice in percent, or 0 when none is stored. */
int storedPercent();

/** The size to open at: the stored choice when it is one of the sizes offered, otherwise 125 % when
    the primary display's user area is wide enough for it with some room to spare, else 100 %. */
int initialPercent (int stored, std::optional<int> displayUserAreaWidth, float layoutWidth);

/** initialPercent for the stored choice and the current primary display. */
int initialPercent (float layoutWidth);

/** Width over height of the design, the window's fixed aspect ratio. */
double aspectRatio (float layoutWidth, float designHeight);

/** Lets the host and the corner resize the editor at the fixed aspect within limits, and sets the
    window to a size in percent. */
void applySize (juce::AudioProcessorEditor& editor, float layoutWidth, double aspect, int percent);

/** The Size menu's callback for an editor: stores the choice at once, then applies it. */
std::function<void (int percent)> sizeCallback (juce::AudioProcessorEditor& editor, float layoutWidth, double aspect);

} // namespace brannoval::window
