#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace brannoval::state
{

/** One migration step: upgrades a state element in place from the given version to the next. */
using Migration = std::function<void (juce::XmlElement&, int fromVersion)>;

/** The state element for the current parameter values, with "stateVersion" set to `version`. */
std::unique_ptr<juce::XmlElement> toXml (juce::AudioProcessorValueTreeState& parameters, int version);

/** Migrates a copy of `element` step by step to `version`, gives every parameter without a finite
    value its default, and makes the result the parameter state. An element of another kind changes
    nothing. */
void loadXml (juce::AudioProcessorValueTreeState& parameters, int version, const Migration& migrate,
              juce::XmlElement element);

/** The type of the parameter state's tree, read under the state's own lock: a restore or a preset
    load on another thread may be replacing the tree at that moment. */
juce::Identifier stateType (juce::AudioProcessorValueTreeState& parameters);

/** The version an element was written with: 1 when it has no "stateVersion", 0 when the text holds
    no digits, saturated at the limits of int. */
int storedVersion (const juce::XmlElement& element);

/** The framework's text for a double property: 16 significant digits with trailing zeros removed, a
    whole number with ".0", exponent form outside 1e-5..1e6; with a decimal point in any locale. */
juce::String serialiseDouble (double value);

} // namespace brannoval::state
