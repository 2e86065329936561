#include "state/StateXml.h"

#include "engine/NumberText.h"

#include <cmath>
#include <limits>

namespace brannoval::state
{
namespace
{
    const juce::Identifier stateVersionId { "stateVersion" };
    const juce::Identifier idId { "id" };
    const juce::Identifier valueId { "value" };
    const juce::Identifier paramTag { "PARAM" };

    bool holdsFiniteValue (const juce::XmlElement& child)
    {
        return child.hasAttribute (valueId.toString()) && std::isfinite (child.getStringAttribute (valueId).getDoubleValue());
    }

    // The framework adopts the last child with an ID while a reader might look at the first: every
    // child with that ID must carry a usable value, or a "nan" in a later one would reach the engine.
    void giveEveryChildAFiniteValue (juce::XmlElement& element, const juce::String& parameterId, double defaultValue)
    {
        bool found = false;

        for (auto* child : element.getChildIterator())
        {
            if (child->getStringAttribute (idId) != parameterId)
                continue;

            found = true;

            if (!holdsFiniteValue (*child))
                child->setAttribute (valueId, serialiseDouble (defaultValue));
        }

        if (!found)
        {
            auto* child = element.createNewChildElement (paramTag.toString());
            child->setAttribute (idId, parameterId);
            child->setAttribute (valueId, serialiseDouble (defaultValue));
        }
    }

    // The framework writes a tree's doubles through the host process's C++ locale ("0,5" under a
    // German one), which its own reader does not take back: they are written again here.
    void writeDoublesWithADecimalPoint (const juce::ValueTree& tree, juce::XmlElement& element)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            if (const auto& value = tree.getProperty (name); value.isDouble())
                element.setAttribute (name, serialiseDouble (static_cast<double> (value)));
        }

        auto* childElement = element.getFirstChildElement();

        for (const auto& child : tree)
        {
            if (childElement == nullptr)
                return;

            writeDoublesWithADecimalPoint (child, *childElement);
            childElement = childElement->getNextElement();
        }
    }
} // namespace

std::unique_ptr<juce::XmlElement> toXml (juce::AudioProcessorValueTreeState& parameters, int version)
{
    const auto tree = parameters.copyState();
    auto element = tree.createXml();
    writeDoublesWithADecimalPoint (tree, *element);
    element->setAttribute (stateVersionId, version);
    return element;
}

int storedVersion (const juce::XmlElement& element)
{
    if (!element.hasAttribute (stateVersionId.toString()))
        return 1;

    auto text = element.getStringAttribute (stateVersionId).getCharPointer();
    text.incrementToEndOfWhitespace();

    bool negative = false;

    if (*text == '-' || *text == '+')
        negative = (text.getAndAdvance() == '-');

    long long magnitude = 0;

    for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
        magnitude = std::min (magnitude * 10 + (c - '0'), static_cast<long long> (std::numeric_limits<int>::max()) + 1);

    const auto version = negative ? -magnitude : magnitude;
    return static_cast<int> (juce::jlimit (static_cast<long long> (std::numeric_limits<int>::min()),
                                           static_cast<long long> (std::numeric_limits<int>::max()),
                                           version));
}

void loadXml (juce::AudioProcessorValueTreeState& parameters, int version, const Migration& migrate,
              juce::XmlElement element)
{
    if (!element.getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    // Versions below 0 have no steps of their own, so a hostile "-2000000000" starts at 0.
    for (auto stored = std::max (storedVersion (element), 0); stored < version; ++stored)
        migrate (element, stored);

    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            giveEveryChildAFiniteValue (element, ranged->paramID,
                                        static_cast<double> (ranged->convertFrom0to1 (ranged->getDefaultValue())));

    element.setAttribute (stateVersionId, version);
    parameters.replaceState (juce::ValueTree::fromXml (element));
}

juce::String serialiseDouble (double value)
{
    if (!std::isfinite (value))
        return std::isnan (value) ? "nan" : (value > 0 ? "inf" : "-inf");

    return numberText::serialised (value);
}

} // namespace brannoval::state
