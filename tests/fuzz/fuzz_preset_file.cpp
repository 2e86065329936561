// Hostile preset files, read as this product's own and as a sibling product's: loading must never
// crash, hang or leak, must leave every parameter usable, and what it loaded must survive being saved
// as a preset and loaded again unchanged.
#include "FuzzSupport.h"

#include "presets/FactoryPresets.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    brannoval::fuzz::initialise();

    static const auto file = []
    {
        const auto input = brannoval::fuzz::presetFolder().getChildFile ("Input.brannoval-preset");
        input.getParentDirectory().createDirectory();
        return input;
    }();

    // Overwritten in place: writing a temporary file and renaming it costs more than the load.
    {
        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! out.write (data, size))
            std::abort();
    }

    static DruskStripAudioProcessor processor, again;
    static juce::ValueTree lastRoundTrip;
    const auto loaded = processor.presetManager.loadFile (file);
    brannoval::fuzz::requireUsableParameters (processor);

    // What a file loaded must survive being saved as a preset and loaded again; a refused file (most
    // inputs) leaves the tree that was checked last time.
    if (loaded && processor.apvts.state != lastRoundTrip)
    {
        lastRoundTrip = processor.apvts.state;

        if (processor.presetManager.save ("Round Trip").failed() || ! again.presetManager.loadFile (processor.presetManager.currentUserFile()))
            std::abort();

        for (auto* parameter : processor.getParameters())
            if (parameter->getValue() != again.getParameters()[parameter->getParameterIndex()]->getValue())
                std::abort();
    }

    // The same bytes as a sibling product's file (the product name is the only difference that
    // decides the reading path).
    static brannoval::presets::PresetManager sibling (processor.apvts, DruskStripAudioProcessor::stateVersion,
                                                      DruskStripAudioProcessor::migrateSettings, "Brannoval Other Strip",
                                                      { "Brannoval Channel Strip" }, brannoval::channelstrip::factoryPresets());
    sibling.loadFile (file);
    brannoval::fuzz::requireUsableParameters (processor);

    return 0;
}
