/*
 * Entry point of the command-line host: it parses the arguments, runs the chosen command and turns
 * the outcome into an exit status. Reports and help go to standard output and error messages to
 * standard error, so the two can be redirected separately.
 */
#include "tools/host/Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsageError = 2;
} // namespace

int main (int argc, char* argv[])
{
    using brannoval::host::HostOptions;

    juce::StringArray arguments;

    // Starts at 1 because the parser expects the list without the program name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    HostOptions options;

    if (auto parsed = brannoval::host::parseCommandLine (arguments, options); parsed.failed())
    {
        std::cerr << "brannoval-host: " << parsed.getErrorMessage() << "\nTry 'brannoval-host --help'.\n";
        return exitUsageError;
    }

    // Handled before JUCE's event system is started, which help does not need.
    if (options.command == HostOptions::Command::help)
    {
        std::cout << brannoval::host::usageText();
        return 0;
    }

    // Plug-in hosting needs JUCE's message manager on this thread, but no display.
    juce::ScopedJuceInitialiser_GUI juce;

    // The command's own objects, the plug-in included, are gone when it returns, while the JUCE
    // initialiser lives until main ends.
    const auto result = options.command == HostOptions::Command::info
                            ? brannoval::host::runInfoCommand (options, std::cout)
                            : brannoval::host::runRenderCommand (options, std::cout);

    if (result.failed())
    {
        std::cerr << "brannoval-host: error: " << result.getErrorMessage() << "\n";
        return exitFailure;
    }

    return 0;
}
