/*
 * Turns the argument list into a HostOptions value, or into a failed result whose message tells
 * the user what is wrong. The command word is read first; the remaining arguments are then walked
 * once, with options and positional arguments freely mixed. Option values are checked as they are
 * met, and a final pass checks the combination against the command. A request for help ends
 * parsing early and succeeds with the default command still in place.
 */
#include "tools/host/CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace brannoval::host
{

namespace
{
    constexpr int largestBlockSize = 65536;
    constexpr double lowestSampleRate = 1000.0;
    constexpr double highestSampleRate = 1536000.0;

    // Accepts a number only when it fills the whole text apart from surrounding spaces. "512" and
    // "5.12e2" both give 512, while "48k" is refused because parsing stops at the k.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return std::nullopt;

        char* end = nullptr;
        // The pointer refers to the storage of trimmed, which must therefore outlive the end
        // checks below.
        const auto* start = trimmed.toRawUTF8();
        const auto value = std::strtod (start, &end);

        // An unmoved end pointer means no digits were found. The finite test is needed because
        // strtod also accepts words such as "inf" and "nan".
        if (end == start || *end != '\0' || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    /** Walks the arguments, handing out options and their values ("--name value" or "--name=value"). */
    class ArgumentReader
    {
    public:
        explicit ArgumentReader (const juce::StringArray& argumentsIn) :
            arguments (argumentsIn) {}

        bool atEnd() const { return index >= arguments.size(); }
        // Advances without a bounds check of its own, so callers test for remaining arguments
        // first.
        juce::String next() { return arguments[index++]; }

        // An inline value wins and consumes nothing further. Otherwise the next argument is taken
        // whatever it looks like, even with a leading dash, and the walk continues after it.
        juce::Result valueOf (const juce::String& option, juce::String& inlineValue, juce::String& value)
        {
            if (inlineValue.isNotEmpty())
            {
                value = inlineValue;
                return juce::Result::ok();
            }

            if (atEnd())
                return juce::Result::fail ("option " + option + " needs a value");

            value = next();
            return juce::Result::ok();
        }

    private:
        // Held by reference, so the array passed in must outlive the reader.
        const juce::StringArray& arguments;
        int index = 0;
    };

    juce::Result parseSetting (const juce::String& text, HostOptions& options)
    {
        const auto equals = text.indexOfChar ('=');

        // An equals sign at position 0 leaves no ID, and -1 means there is none at all. An empty
        // value after the sign is allowed.
        if (equals <= 0)
            return juce::Result::fail ("--set expects ID=VALUE, got \"" + text + "\"");

        // Settings are appended in command-line order and duplicates are kept. Whether the ID
        // exists is not checked here, since no plug-in is loaded yet.
        options.parameterSettings.emplace_back (text.substring (0, equals).trim(), text.substring (equals + 1).trim());
        return juce::Result::ok();
    }

    juce::Result parseSampleRate (const juce::String& text, HostOptions& options)
    {
        const auto rate = parseNumber (text);

        if (! rate.has_value() || *rate < lowestSampleRate || *rate > highestSampleRate)
            return juce::Result::fail ("--rate expects a sample rate in Hz, got \"" + text + "\"");

        options.sampleRate = *rate;
        return juce::Result::ok();
    }

    juce::Result parseBlockSize (const juce::String& text, HostOptions& options)
    {
        const auto size = parseNumber (text);

        // The number is parsed as a double, so the whole-number test is what refuses 512.5. The
        // range test comes first and keeps the later cast to int exact.
        if (! size.has_value() || *size < 1.0 || *size > largestBlockSize || std::floor (*size) != *size)
            return juce::Result::fail ("--block-size expects a whole number from 1 to " + juce::String (largestBlockSize) + ", got \"" + text + "\"");

        options.blockSize = static_cast<int> (*size);
        return juce::Result::ok();
    }

    juce::File fileFromArgument (const juce::String& path)
    {
        // A relative path is resolved against the working directory, since juce::File expects
        // absolute paths. An absolute path is kept as given.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::Result parseOption (const juce::String& argument, ArgumentReader& reader, HostOptions& options)
    {
        // Splitting at the first equals sign leaves later ones in the value: "--set=gain=0.5"
        // gives the name "--set" and the value "gain=0.5", which parseSetting splits again.
        auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        auto inlineValue = argument.containsChar ('=') ? argument.fromFirstOccurrenceOf ("=", false, false) : juce::String();
        juce::String value;

        // Called inside the branches of known options, so an unknown option fails by name and does
        // not consume the argument after it.
        const auto readValue = [&]
        { return reader.valueOf (name, inlineValue, value); };

        if (name == "-o" || name == "--output")
        {
            if (auto r = readValue(); r.failed())
                return r;

            options.output = fileFromArgument (value);
            return juce::Result::ok();
        }

        if (name == "--set")
        {
            if (auto r = readValue(); r.failed())
                return r;

            return parseSetting (value, options);
        }

        if (name == "--program")
        {
            if (auto r = readValue(); r.failed())
                return r;

            options.program = value;
            return juce::Result::ok();
        }

        if (name == "--state-in" || name == "--state-out")
        {
            if (auto r = readValue(); r.failed())
                return r;

            (name == "--state-in" ? options.stateIn : options.stateOut) = fileFromArgument (value);
            return juce::Result::ok();
        }

        if (name == "--rate")
        {
            if (auto r = readValue(); r.failed())
                return r;

            return parseSampleRate (value, options);
        }

        if (name == "--block-size")
        {
            if (auto r = readValue(); r.failed())
                return r;

            return parseBlockSize (value, options);
        }

        return juce::Result::fail ("unknown option " + name);
    }

    juce::Result checkComplete (const HostOptions& options)
    {
        if (options.plugin.isEmpty())
            return juce::Result::fail ("no plug-in given");

        // A default-constructed File stands for "not given" in the file options, here and in the
        // checks below.
        if (options.command == HostOptions::Command::render && options.output == juce::File())
            return juce::Result::fail ("render needs an output file (-o FILE)");

        // Options that only a render uses are refused rather than ignored. A new render option
        // needs adding to this condition too.
        if (options.command == HostOptions::Command::info && (options.output != juce::File() || options.input != juce::File() || ! options.parameterSettings.empty() || options.program.has_value() || options.stateIn != juce::File() || options.stateOut != juce::File()))
            return juce::Result::fail ("info takes only a plug-in, --rate and --block-size");

        return juce::Result::ok();
    }
} // namespace

juce::Result parseCommandLine (const juce::StringArray& arguments, HostOptions& options)
{
    // Clears whatever the caller passed in and sets the command to help, which the early return
    // for -h relies on.
    options = {};

    if (arguments.isEmpty())
        return juce::Result::fail ("no command given (expected info or render)");

    // Checked before anything else is parsed, so a help request anywhere in the list succeeds even
    // beside an unknown command or a bad option.
    if (arguments.contains ("-h") || arguments.contains ("--help"))
        return juce::Result::ok();

    ArgumentReader reader (arguments);
    const auto command = reader.next();

    if (command == "info")
        options.command = HostOptions::Command::info;
    else if (command == "render")
        options.command = HostOptions::Command::render;
    else
        return juce::Result::fail ("unknown command \"" + command + "\" (expected info or render)");

    bool optionsEnded = false;

    while (! reader.atEnd())
    {
        const auto argument = reader.next();

        // The first "--" makes everything after it positional, so a file name starting with a dash
        // can be given. A second "--" is then an ordinary argument.
        if (! optionsEnded && argument == "--")
        {
            optionsEnded = true;
        }
        else if (! optionsEnded && argument.startsWithChar ('-') && argument.length() > 1)
        {
            // A lone "-" does not get here because of the length test and counts as positional.
            // parseOption may advance the reader past the option's value.
            if (auto result = parseOption (argument, reader, options); result.failed())
                return result;
        }
        else if (options.plugin.isEmpty())
        {
            // Positional arguments fill the plug-in first and then, for a render, the input file.
            // Anything beyond that is an error.
            options.plugin = argument;
        }
        else if (options.command == HostOptions::Command::render && options.input == juce::File())
        {
            options.input = fileFromArgument (argument);
        }
        else
        {
            return juce::Result::fail ("unexpected argument \"" + argument + "\"");
        }
    }

    return checkComplete (options);
}

juce::String usageText()
{
    return R"(Usage: brannoval-host info <plug-in> [--rate HZ] [--block-size N]
       brannoval-host render <plug-in> [<input.wav>] -o <output.wav> [options]

Loads a VST3 or LV2 plug-in as a host does and reports on it or renders audio
through it, without a display or an audio device.

<plug-in> is a .vst3 bundle, an .lv2 bundle folder, or the URI of an LV2
plug-in installed in ~/.lv2, /usr/lib/lv2 or /usr/local/lib/lv2.

Commands:
  info      Print the plug-in's identity, latency, tail, accepted bus layouts,
            parameters (index, name, label, default text) and programs.
  render    Process <input.wav> through the plug-in into <output.wav>, or,
            without an input file, a few seconds of built-in drum-and-bass
            material. Prints the latency, the output's peak and RMS level and
            the real-time factor. The output is aligned with the input (the
            plug-in's latency is removed), runs on for the plug-in's reported
            tail, and is written as 32-bit float WAV.

Options:
  -o, --output FILE    the WAV file to write (render)
  --set ID=VALUE       set a parameter by its ID; VALUE is read as a host's
                       text entry would read it, e.g. compressorThreshold=-20
                       (repeatable)
  --program N|NAME     choose a program by index (from 0) or by name
  --state-in FILE      restore the plug-in's state from FILE, saved by
                       --state-out through the same format
  --state-out FILE     save the plug-in's state to FILE after the render
  --rate HZ            sample rate (default 48000; an input file keeps its own
                       rate, and --rate must then match it)
  --block-size N       samples per processing block (default 512)
  -h, --help           show this help

Settings apply in this order: --state-in, --program, --set.
Progress is shown on stderr when it is a terminal or when a render runs long.
Exit status: 0 on success, 1 when something fails, 2 for a usage error.
)";
}

} // namespace brannoval::host
