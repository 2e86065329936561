#include "engine/processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"

#include "engine/processor/Lv2Activation.h"
#include "engine/processor/ValueTexts.h"
#include "presets/FactoryPresets.h"
#include "state/FiniteNumber.h"
#include "state/UntrustedXml.h"

#include <cmath>
#include <limits>

namespace
{
const juce::String productName { "Brannoval Channel Strip" };
constexpr double tailSeconds = 0.5;

// The rate most sessions run at, for the latency reported before a host has said its own.
constexpr double usualSampleRate = 48000.0;

const juce::Identifier presetAttribute { "preset" };
const juce::Identifier presetModifiedAttribute { "presetModified" };
const juce::Identifier outputMeterAttribute { "outputMeter" };
const juce::Identifier outputMeterSourceAttribute { "outputMeterSource" };
} // namespace

DruskStripAudioProcessor::DruskStripAudioProcessor() :
    AudioProcessor (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    apvts (*this, nullptr, "Parameters", createParameterLayout()),
    presetManager (apvts, stateVersion, migrateSettings, productName, {}, brannoval::channelstrip::factoryPresets())
{
    for (size_t i = 0; i < brannoval::numParameters; ++i)
        parameterValues[i] = apvts.getRawParameterValue (brannoval::parameterIds[i]);

    // Hosts may ask for the latency before they give the rate, and JUCE's VST3 wrapper announces every
    // later change, from its own thread when the change is made on another: a host at the usual rate
    // is then told nothing it did not know.
    setLatencySamples (latencyAt (usualSampleRate));

    // "Default" is current from the start; its values are the layout's defaults already.
    if (! presetManager.factories.empty())
        presetManager.loaded (presetManager.factories.front().name, 0, {});

    auto notifyHostProgramChanged = [this]
    { updateHostDisplay (ChangeDetails().withProgramChanged (true)); };
    presetManager.onChange = notifyHostProgramChanged;
}

DruskStripAudioProcessor::~DruskStripAudioProcessor() = default;

const juce::String DruskStripAudioProcessor::getName() const
{
    return productName;
}

double DruskStripAudioProcessor::getTailLengthSeconds() const
{
    return tailSeconds;
}

bool DruskStripAudioProcessor::acceptsMidi() const { return false; }
bool DruskStripAudioProcessor::producesMidi() const { return false; }
bool DruskStripAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* DruskStripAudioProcessor::getBypassParameter() const
{
    // JUCE's LV2 client would write its "enabled" port into the bypass parameter on every run,
    // overriding automation and the faceplate. There the host's bypass arrives through
    // processBlockBypassed instead, and masterBypass stays an ordinary parameter.
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return apvts.getParameter (brannoval::idOf (brannoval::Param::masterBypass));
}

juce::AudioProcessorEditor* DruskStripAudioProcessor::createEditor()
{
    return new DruskStripAudioProcessorEditor (*this);
}

bool DruskStripAudioProcessor::hasEditor() const
{
    return true;
}

int DruskStripAudioProcessor::getNumPrograms()
{
    return std::max (static_cast<int> (presetManager.factories.size()), 1);
}

// A user preset or a changed preset shows as program 0, and asking for program 0 then changes
// nothing: hosts send the current program again after restoring a project.
int DruskStripAudioProcessor::getCurrentProgram()
{
    const juce::ScopedLock scope (presetManager.lock);

    if (presetManager.currentIndex < 0 || presetManager.isModified())
        return 0;

    return presetManager.currentIndex;
}

void DruskStripAudioProcessor::setCurrentProgram (int index)
{
    if (index == getCurrentProgram())
        return;

    // On the message thread the VST3 wrapper passes every change on to the host itself.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        presetManager.loadFactory (index);
        parameterReport.request();
        return;
    }

    std::vector<float> before;

    for (auto* parameter : getParameters())
        before.push_back (parameter->getValue());

    presetManager.loadFactory (index);
    vst3EditReport.reportMoved (getParameters(), before);
    parameterReport.request();
}

const juce::String DruskStripAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= static_cast<int> (presetManager.factories.size()))
        return {};

    return presetManager.factories[static_cast<size_t> (index)].name;
}

void DruskStripAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void DruskStripAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = brannoval::state::toXml (apvts, stateVersion);

    juce::String presetName;
    {
        const juce::ScopedLock scope (presetManager.lock);
        presetName = presetManager.currentName;
    }

    state->setAttribute (presetAttribute, presetName);
    state->setAttribute (presetModifiedAttribute, presetManager.isModified() ? 1 : 0);
    state->setAttribute (outputMeterAttribute, outputMeterMode.load() == 1 ? "dBFS" : "VU");
    state->setAttribute (outputMeterSourceAttribute, outputMeterSource.load() == 1 ? "IN" : "OUT");

    copyXmlToBinary (*state, destData);
}

void DruskStripAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = brannoval::state::xmlFromHostBlock (data, sizeInBytes);

    // Another plug-in's state leaves everything as it was, preset and meter settings included.
    if (state == nullptr || ! state->getTagName().equalsIgnoreCase (brannoval::state::stateType (apvts).toString()))
        return;

    brannoval::state::loadXml (apvts, stateVersion, migrateSettings, *state);

    // No preset file's name is longer, so a longer one finds nothing and would only be saved again.
    restorePreset (brannoval::state::truncatedToUtf8Bytes (state->getStringAttribute (presetAttribute),
                                                           brannoval::presets::PresetManager::maxFileNameBytes));

    const auto modifiedText = state->getStringAttribute (presetModifiedAttribute).trimStart();

    if (juce::String ("1tTyY").containsChar (modifiedText[0]) && modifiedText.isNotEmpty())
    {
        const juce::ScopedLock scope (presetManager.lock);
        presetManager.loadedValues.clear();
    }

    outputMeterMode = state->getStringAttribute (outputMeterAttribute) == "dBFS" ? 1 : 0;
    outputMeterSource = state->getStringAttribute (outputMeterSourceAttribute) == "IN" ? 1 : 0;
    parameterReport.request();
}

// By name, then by a factory preset's former name, then by a user preset file of that name.
void DruskStripAudioProcessor::restorePreset (const juce::String& name)
{
    if (name.isEmpty())
    {
        presetManager.loaded ({}, -1, {});
        return;
    }

    const auto& factories = presetManager.factories;

    for (size_t i = 0; i < factories.size(); ++i)
    {
        if (factories[i].name == name)
        {
            presetManager.loaded (factories[i].name, static_cast<int> (i), {});
            return;
        }
    }

    for (size_t i = 0; i < factories.size(); ++i)
    {
        if (factories[i].formerName.isNotEmpty() && factories[i].formerName == name)
        {
            presetManager.loaded (factories[i].name, static_cast<int> (i), {});
            return;
        }
    }

    juce::File file;

    for (const auto& entry : presetManager.list())
    {
        if (entry.index == -1 && entry.name == name)
        {
            file = entry.file;
            break;
        }
    }

    presetManager.loaded (name, -1, file);
}

void DruskStripAudioProcessor::migrateSettings (juce::XmlElement& state, int fromVersion)
{
    using brannoval::idOf;
    using brannoval::Param;

    // A text that is not one finite number in full reads as not-a-number; an absent value as 0.
    const auto valueOf = [] (const juce::XmlElement& child)
    {
        if (! child.hasAttribute ("value"))
            return 0.0;

        return brannoval::state::finiteNumber (child.getStringAttribute ("value")).value_or (std::numeric_limits<double>::quiet_NaN());
    };

    // Only finite results are written: a value that is not a number stays as it is, and loading
    // gives that parameter its default.
    const auto setValue = [] (juce::XmlElement& child, double value)
    {
        if (std::isfinite (value))
            child.setAttribute ("value", brannoval::state::serialiseDouble (value));
    };

    const auto forEachChild = [&state] (auto&& matches, auto&& change)
    {
        for (auto* child : state.getChildIterator())
            if (matches (child->getStringAttribute ("id")))
                change (*child);
    };

    switch (fromVersion)
    {
        case 1:
            for (const auto* removedId : { "adt", "adtWidth" })
                if (auto* child = state.getChildByAttribute ("id", removedId))
                    state.removeChildElement (child, true);
            break;

        case 3:
            forEachChild ([] (const juce::String& id)
                          { return id == idOf (Param::lowShape) || id == idOf (Param::highShape); },
                          [&] (juce::XmlElement& child)
                          { setValue (child, valueOf (child) >= 0.5 ? 0.0 : 0.5); });
            break;

        case 4:
            forEachChild ([] (const juce::String& id)
                          { return id.endsWith ("DynamicThreshold"); },
                          [&] (juce::XmlElement& child)
                          { setValue (child, juce::jlimit (-12.0, 0.0, valueOf (child))); });
            break;

        case 5:
        {
            bool hasTransientPosition = false;
            forEachChild ([] (const juce::String& id)
                          { return id == idOf (Param::transientPosition); },
                          [&] (juce::XmlElement&)
                          { hasTransientPosition = true; });

            if (! hasTransientPosition)
            {
                auto* child = state.createNewChildElement ("PARAM");
                child->setAttribute ("id", idOf (Param::transientPosition));
                setValue (*child, 0.0);
            }
            break;
        }

        case 6:
            forEachChild ([] (const juce::String& id)
                          { return id == idOf (Param::highShelfFreq); },
                          [&] (juce::XmlElement& child)
                          { setValue (child, valueOf (child) + 1.0); });

            forEachChild ([] (const juce::String& id)
                          { return id == idOf (Param::compressorRatio); },
                          [&] (juce::XmlElement& child)
                          {
                              const auto former = valueOf (child);

                              if (! std::isfinite (former))
                                  return;

                              const auto& ratios = brannoval::tables::compressorRatios;
                              const auto index = juce::jlimit (0.0, static_cast<double> (ratios.size() - 1), std::nearbyint (former));
                              setValue (child, static_cast<double> (ratios[static_cast<size_t> (index)]));
                          });
            break;

        case 7:
            forEachChild ([] (const juce::String& id)
                          { return id.endsWith ("DynamicThreshold"); },
                          [&] (juce::XmlElement& child)
                          { setValue (child, juce::jlimit (-40.0, 0.0, valueOf (child) * 3.0)); });
            break;

        default:
            break;
    }
}

void DruskStripAudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    vst3EditReport.setHandler (handler);
}

bool DruskStripAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in == out)
        return in == mono || in == stereo;

    return in == mono && out == stereo;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new DruskStripAudioProcessor();

    if (processor->wrapperType == juce::AudioProcessor::wrapperType_LV2)
        brannoval::lv2::noteProcessorBuilt (*processor);

    return processor;
}
