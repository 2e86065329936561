/*
 * Connects the channel strip to the host: it declares the buses, owns the parameter state, saves
 * and restores it, and answers questions about name, tail, MIDI and programs. The constructor
 * builds the parameters first and then caches a pointer to each value, so that later reads need no
 * lookup by id.
 */
#include "engine/PluginProcessor.h"

namespace
{
const juce::String productName { "Brannoval Channel Strip" };
constexpr double tailSeconds = 0.5;
}

DruskStripAudioProcessor::DruskStripAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout())
{
    // getRawParameterValue() returns null for an unknown id, so each entry of parameterIds must
    // match an id added in createParameterLayout(). The body runs after apvts is built, which the
    // lookup needs.
    for (size_t i = 0; i < brannoval::numParameters; ++i)
        parameterValues[i] = apvts.getRawParameterValue (brannoval::parameterIds[i]);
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

bool DruskStripAudioProcessor::acceptsMidi() const  { return false; }
bool DruskStripAudioProcessor::producesMidi() const { return false; }
bool DruskStripAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* DruskStripAudioProcessor::getBypassParameter() const
{
    // JUCE's LV2 client would write its "enabled" port into the bypass parameter on every run,
    // overriding automation and the faceplate. There the host's bypass arrives through
    // processBlockBypassed instead, and masterBypass stays an ordinary parameter.
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return apvts.getParameter ("masterBypass");
}

juce::AudioProcessorEditor* DruskStripAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool DruskStripAudioProcessor::hasEditor() const
{
    return true;
}

int DruskStripAudioProcessor::getNumPrograms()
{
    return 1;
}

int DruskStripAudioProcessor::getCurrentProgram()
{
    return 0;
}

void DruskStripAudioProcessor::setCurrentProgram (int)
{
}

const juce::String DruskStripAudioProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String ("Default") : juce::String();
}

void DruskStripAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void DruskStripAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void DruskStripAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data that is not in JUCE's binary XML form gives null, and XML with another root tag is
    // skipped; in both cases the current parameters stay as they are.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (apvts.state.getType()))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

bool DruskStripAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // Accepts mono to mono, stereo to stereo and, below, mono to stereo. Stereo to mono is
    // refused, and so are equal layouts of other sizes, such as two disabled buses.
    if (in == out)
        return in == mono || in == stereo;

    return in == mono && out == stereo;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DruskStripAudioProcessor();
}
