#include "state/SaveBudget.h"

#include "state/DocumentLimits.h"
#include "state/MarkupCount.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace brannoval::state
{
namespace
{
    const juce::String parameterTag { "PARAM" };
    const juce::Identifier idId { "id" };
    const juce::Identifier valueId { "value" };

    // In a preset file a child of the state element is two levels deep, each level indented by two
    // spaces; a host block holds it on one line, which is never longer.
    constexpr int childLevelInPresetFile = 2;
    constexpr size_t childIndentInPresetFile = 4;
    constexpr size_t stateElementIndentInPresetFile = 2;

    // Room kept for what a save writes besides what a load kept: the declaration, a preset file's own
    // element with a product and a file name of up to 255 bytes each (escaped, up to six bytes for
    // one), the state element's tags, "stateVersion" and the host's four attributes (its preset name
    // likewise), and a plain child for each parameter, longest value text and a wrapped line included.
    constexpr size_t reservedBytes = 8 * 1024;
    constexpr size_t reservedBytesPerParameterBesidesId = 96;
    constexpr int reservedMarkup = 5;             // the declaration, the preset's and the state's start and end tags
    constexpr int reservedAttributes = 2 + 2 + 5; // the declaration's, the preset's, the state element's

    /** What a piece of a saved document takes, as the reader counts it. */
    struct Cost
    {
        size_t bytes = 0;
        int markup = 0;
        int attributes = 0;
        int depth = 0;
    };

    Cost budgetFor (const std::unordered_set<juce::String>& parameterIds)
    {
        auto reserved = reservedBytes;

        for (const auto& id : parameterIds)
            reserved += reservedBytesPerParameterBesidesId + id.getNumBytesAsUTF8();

        const auto parameters = static_cast<int> (parameterIds.size());
        const auto smallestDocument = std::min (limits::maxPresetFileBytes, static_cast<size_t> (limits::maxHostStateTextBytes));

        return { smallestDocument - reserved,
                 limits::maxMarkup - reservedMarkup - parameters,
                 limits::maxAttributes - reservedAttributes - 2 * parameters,
                 limits::maxNestingDepth - childLevelInPresetFile };
    }

    // A parameter's child as every save writes it, which the reserved room already holds.
    bool isPlainParameter (const juce::XmlElement& child, const std::unordered_set<juce::String>& parameterIds)
    {
        return child.hasTagName (parameterTag) && child.getNumAttributes() == 2 && child.hasAttribute (idId.toString()) && child.hasAttribute (valueId.toString()) && child.getFirstChildElement() == nullptr && parameterIds.count (child.getStringAttribute (idId)) != 0;
    }

    /** Writes pieces as the framework's writer does and measures them, reusing its buffers. */
    class Measure
    {
    public:
        // Written as a preset file writes it, each line then indented by the child's level.
        Cost ofChild (const juce::XmlElement& child)
        {
            out.reset();
            child.writeTo (out, juce::XmlElement::TextFormat().withoutHeader());

            const std::string_view text { static_cast<const char*> (out.getData()), out.getDataSize() };
            const auto lines = static_cast<size_t> (std::count (text.begin(), text.end(), '\n'));
            const auto count = countMarkup (text);

            return { text.size() + lines * childIndentInPresetFile, count.markup, count.attributes, count.depth };
        }

        // Escaped as the writer escapes it, on a line of its own below the state element's tag.
        Cost ofRootAttribute (const juce::NamedValueSet::NamedValue& attribute, const juce::String& tagName)
        {
            out.reset();
            probe.removeAllAttributes();
            probe.setAttribute (attribute.name, attribute.value.toString());
            probe.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());

            const auto probeTags = std::string_view ("<x/>").size();
            const auto wrappedLineStart = 2 + stateElementIndentInPresetFile + static_cast<size_t> (tagName.length()) + 1;
            return { out.getDataSize() - probeTags + wrappedLineStart, 0, 1, 0 };
        }

    private:
        juce::MemoryOutputStream out;
        juce::XmlElement probe { "x" };
    };

    std::unique_ptr<juce::XmlElement> plainParameter (const juce::XmlElement& child)
    {
        auto plain = std::make_unique<juce::XmlElement> (parameterTag);
        plain->setAttribute (idId, child.getStringAttribute (idId));
        plain->setAttribute (valueId, child.getStringAttribute (valueId));
        return plain;
    }

    class Budget
    {
    public:
        explicit Budget (const Cost& limit) :
            available (limit)
        {
        }

        // Takes the cost when it fits.
        bool take (const Cost& cost)
        {
            if (cost.depth > available.depth || cost.bytes > available.bytes || cost.markup > available.markup || cost.attributes > available.attributes)
                return false;

            available.bytes -= cost.bytes;
            available.markup -= cost.markup;
            available.attributes -= cost.attributes;
            return true;
        }

    private:
        Cost available;
    };

    void keepRootAttributes (juce::XmlElement& stateElement, Budget& budget, Measure& measure)
    {
        // Read in one pass: the element finds an attribute by its index by walking a list.
        juce::NamedValueSet attributes;
        attributes.setFromXmlAttributes (stateElement);

        for (const auto& attribute : attributes)
            if (! budget.take (measure.ofRootAttribute (attribute, stateElement.getTagName())))
                stateElement.removeAttribute (attribute.name);
    }

    // Children are taken from the front and put back at the front, each in constant time: the element
    // keeps them in a singly linked list.
    void keepChildren (juce::XmlElement& stateElement, Budget& budget, Measure& measure, const std::unordered_set<juce::String>& parameterIds)
    {
        std::vector<std::unique_ptr<juce::XmlElement>> kept;

        while (auto* first = stateElement.getFirstChildElement())
        {
            stateElement.removeChildElement (first, false);
            std::unique_ptr<juce::XmlElement> child (first);

            // A text piece is not kept by the parameter state, so a save never writes it.
            if (child->isTextElement() || isPlainParameter (*child, parameterIds) || budget.take (measure.ofChild (*child)))
                kept.push_back (std::move (child));
            else if (parameterIds.count (child->getStringAttribute (idId)) != 0)
                kept.push_back (plainParameter (*child));
        }

        for (auto child = kept.rbegin(); child != kept.rend(); ++child)
            stateElement.prependChildElement (child->release());
    }
} // namespace

void keepWhatEverySaveCanHold (juce::XmlElement& stateElement, const std::unordered_set<juce::String>& parameterIds)
{
    Budget budget (budgetFor (parameterIds));
    Measure measure;
    keepRootAttributes (stateElement, budget, measure);
    keepChildren (stateElement, budget, measure, parameterIds);
}

} // namespace brannoval::state
