#pragma once

#include "presets/PresetBar.h"

#include <vector>

/** What the help overlay says about the faceplate: the gestures of its own controls and, section by
    section, what each control does. Key names are the ones printed on this platform's keyboard. */
namespace faceplateHelp
{
/** The faceplate's shortcut tips, shown after the preset bar's general ones. */
std::vector<brannoval::presets::PresetBar::Tip> productTips();

/** One entry per faceplate section, in the panel's order from input to output. */
std::vector<brannoval::presets::PresetBar::Section> sections();
} // namespace faceplateHelp
