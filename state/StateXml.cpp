#include "state/StateXml.h"

#include "engine/dsp/NumberText.h"
#include "state/FiniteNumber.h"
#include "state/LeadingInteger.h"
#include "state/SaveBudget.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brannoval::state
{
namespace
{
    const juce::Identifier stateVersionId { "stateVersion" };
    const juce::Identifier idId { "id" };
    const juce::Identifier valueId { "value" };
    const juce::Identifier paramTag { "PARAM" };

    // Children are taken from the front and put back at the front, each in constant time: the
    // element keeps them in a singly linked list, where any other order walks it once per child.
    std::vector<std::unique_ptr<juce::XmlElement>> takeChildren (juce::XmlElement& element)
    {
        std::vector<std::unique_ptr<juce::XmlElement>> children;

        while (auto* child = element.getFirstChildElement())
        {
            element.removeChildElement (child, false);
            children.emplace_back (child);
        }

        return children;
    }

    // One child per ID, so a state cannot grow with every save. The one kept is the last: the
    // framework adopts each child in turn, so the last is the one whose value was in use.
    void keepOneChildPerId (juce::XmlElement& element)
    {
        auto children = takeChildren (element);
        std::unordered_set<juce::String> seen;

        for (auto child = children.rbegin(); child != children.rend(); ++child)
        {
            const auto id = (*child)->getStringAttribute (idId);

            if (id.isEmpty() || seen.insert (id).second)
                element.prependChildElement (child->release());
        }
    }

    // Every parameter gets a child with a finite value, written the way a save writes it: a text that
    // is not one finite number in full ("3junk", " 3", "0x10") counts as missing and gives the default.
    void giveEveryParameterAFiniteValue (juce::XmlElement& element, const juce::AudioProcessorValueTreeState& parameters)
    {
        std::unordered_map<juce::String, double> defaults;

        for (auto* parameter : parameters.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                defaults.emplace (ranged->paramID, static_cast<double> (ranged->convertFrom0to1 (ranged->getDefaultValue())));

        for (auto* child : element.getChildIterator())
        {
            const auto found = defaults.find (child->getStringAttribute (idId));

            if (found == defaults.end())
                continue;

            const auto text = serialiseDouble (finiteNumber (child->getStringAttribute (valueId)).value_or (found->second));

            if (child->getStringAttribute (valueId) != text)
                child->setAttribute (valueId, text);

            defaults.erase (found);
        }

        for (auto* parameter : parameters.processor.getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && defaults.count (ranged->paramID) != 0)
            {
                auto* child = element.createNewChildElement (paramTag.toString());
                child->setAttribute (idId, ranged->paramID);
                child->setAttribute (valueId, serialiseDouble (defaults[ranged->paramID]));
            }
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

    std::unordered_set<juce::String> parameterIdsOf (const juce::AudioProcessorValueTreeState& parameters)
    {
        std::unordered_set<juce::String> ids;

        for (auto* parameter : parameters.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ids.insert (ranged->paramID);

        return ids;
    }

    // A switch or a choice that a host set between its steps keeps its stored value through a restore
    // that holds the same value, and the host would go on showing the in-between value it set.
    void showHostTheStoredValues (juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto* parameter : parameters.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr)
                continue;

            const auto stored = ranged->convertTo0to1 (parameters.getRawParameterValue (ranged->getParameterID())->load());

            if (std::abs (ranged->getValue() - stored) > 1.0e-7f)
                ranged->setValueNotifyingHost (stored);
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
    if (! element.hasAttribute (stateVersionId.toString()))
        return 1;

    return static_cast<int> (juce::jlimit (static_cast<juce::int64> (std::numeric_limits<int>::min()),
                                           static_cast<juce::int64> (std::numeric_limits<int>::max()),
                                           leadingInteger (element.getStringAttribute (stateVersionId))));
}

juce::Identifier stateType (juce::AudioProcessorValueTreeState& parameters)
{
    return parameters.copyState().getType();
}

void loadXml (juce::AudioProcessorValueTreeState& parameters, int version, const Migration& migrate,
              juce::XmlElement element)
{
    if (! element.getTagName().equalsIgnoreCase (stateType (parameters).toString()))
        return;

    keepOneChildPerId (element);

    // Versions below 0 have no steps of their own, so a hostile "-2000000000" starts at 0.
    for (auto stored = std::max (storedVersion (element), 0); stored < version; ++stored)
        migrate (element, stored);

    giveEveryParameterAFiniteValue (element, parameters);
    keepWhatEverySaveCanHold (element, parameterIdsOf (parameters));

    element.setAttribute (stateVersionId, version);
    parameters.replaceState (juce::ValueTree::fromXml (element));
    showHostTheStoredValues (parameters);
}

juce::String serialiseDouble (double value)
{
    if (! std::isfinite (value))
        return std::isnan (value) ? "nan" : (value > 0 ? "inf" : "-inf");

    return numberText::serialised (value);
}

} // namespace brannoval::state
