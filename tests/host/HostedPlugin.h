#pragma once

#include "tools/host/PluginLoader.h"

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
inline void PrintTo (const String& text, std::ostream* out)
{
    *out << '"' << text << '"';
}
} // namespace juce

namespace brannoval::test
{

using Channels = std::vector<std::vector<float>>;

enum class PluginFormat
{
    vst3,
    lv2
};

const char* formatName (PluginFormat format);
void PrintTo (PluginFormat format, std::ostream* out);

/** The build's artefact for a format (the .vst3 bundle or the .lv2 bundle folder). */
juce::File builtPlugin (PluginFormat format);

/** The build's headless host executable. */
juce::File builtHostTool();

/** A built plug-in loaded through JUCE's plug-in hosting, as a DAW loads it. */
class HostedPlugin
{
public:
    /** Loads the build's plug-in; records a test failure and returns null when it cannot. */
    static std::unique_ptr<HostedPlugin> load (PluginFormat format, double sampleRate = 48000.0, int blockSize = 512);

    juce::AudioPluginInstance& instance() noexcept { return *plugin.instance; }
    const juce::PluginDescription& description() const noexcept { return plugin.description; }

    /** The hosted parameter with this plug-in parameter ID, or null. */
    juce::AudioProcessorParameter* parameter (const juce::String& parameterId);

    /** Sets a parameter in its own units through the host's text entry. */
    void set (const juce::String& parameterId, const juce::String& valueText);

    /** Prepares for stereo in and out at the loaded rate and block size, as a host does before playback. */
    void prepare();

    /** Runs the signal through in blocks; beforeBlock (block index) may change settings between blocks. */
    Channels process (const Channels& input, const std::function<void (int)>& beforeBlock = {});

    const double sampleRate;
    const int blockSize;

private:
    HostedPlugin (double sampleRate, int blockSize);

    host::PluginLoader loader;
    host::LoadedPlugin plugin;
};

} // namespace brannoval::test
