#pragma once

#include <juce_core/juce_core.h>

#include <unordered_set>

namespace brannoval::state
{

/** Bounds what a loaded state element keeps beyond its plain parameter children, so that every later
    save of it loads again. A save writes the element into a host block on one line or into a preset
    file wrapped, indented and inside the preset's own element, escapes every character outside
    ASCII, and adds a declaration, root attributes and a child for each parameter the element lacks.
    Root attributes and other children are kept in document order while what a save would write stays
    within the reader's limits; one that would not fit is dropped, and a parameter's child is cut back
    to its "id" and "value" instead. */
void keepWhatEverySaveCanHold (juce::XmlElement& stateElement, const std::unordered_set<juce::String>& parameterIds);

} // namespace brannoval::state
