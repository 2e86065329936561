/*
 * Runs the built host tool as a child process and checks its exit code, its printed report and the
 * files it writes. The fixture gives each test a scratch folder and the paths of the built VST3
 * and LV2 plug-ins. Tests pass arguments to runHostTool, pick figures out of the text with
 * figureAfter, and read rendered files back to compare samples. Several tests depend on an earlier
 * run: a state must be saved before it can be restored, and a render must be read before the next
 * one overwrites it.
 */
#include "tests/host/HostedPlugin.h"

#include "tests/support/Signals.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/DemoSignal.h"
#include "tools/host/Renderer.h"

#include <gtest/gtest.h>

namespace brannoval::test
{
namespace
{

    struct ToolRun
    {
        // Stays at -1 when the tool could not be started, which matches none of the exit codes the
        // tests expect from it.
        int exitCode = -1;
        juce::String output; // stdout and stderr together
    };

    /** Runs the built host tool without a display, as on a build server. */
    ToolRun runHostTool (const juce::StringArray& arguments)
    {
        // env drops DISPLAY from the child's environment and leaves the rest, HOME included, as it
        // is here. Passing a list rather than one string keeps a path with spaces together as one
        // argument.
        juce::StringArray command { "/usr/bin/env", "-u", "DISPLAY", builtHostTool().getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess process;

        if (! process.start (command))
        {
            ADD_FAILURE() << "cannot start " << command.joinIntoString (" ");
            return {};
        }

        ToolRun run;
        // Read before waiting: a tool that fills the pipe while nobody reads it would block and
        // never finish. The read returns once the output has ended, so the 120 s limit counts from
        // there.
        run.output = process.readAllProcessOutput();
        EXPECT_TRUE (process.waitForProcessToFinish (120000));
        // Asked for after the wait, since a process has no exit code until it has ended.
        run.exitCode = static_cast<int> (process.getExitCode());
        return run;
    }

    /** The number after "label:" on the line that starts with it. */
    double figureAfter (const juce::String& output, const juce::String& label)
    {
        // The first matching line wins. From "Latency: 421 samples at 48000 Hz" the text after the
        // colon is trimmed and its leading number read, giving 421; the unit and the rest are
        // ignored.
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith (label + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

        // Fails the test here, so the 0.0 returned below cannot pass unnoticed for a real figure.
        ADD_FAILURE() << "no \"" << label << "\" line in:\n"
                      << output;
        return 0.0;
    }

    // googletest builds a new fixture for each test, so files left by one test are not seen by the
    // next.
    class HostTool : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // In this process's own home: tests running beside it share the temporary folder.
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("host-tool", {});
            // A fatal failure in SetUp keeps the test body from running without its folder.
            // TearDown runs even after a failed test.
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // Builds a path without creating the file, so it also serves for files that are meant to
        // be missing.
        juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

        juce::File folder;
        const juce::String vst3 = builtPlugin (PluginFormat::vst3).getFullPathName();
        const juce::String lv2 = builtPlugin (PluginFormat::lv2).getFullPathName();
    };

    TEST_F (HostTool, RefusesBadRequestsWithAMessageAndNoOutput)
    {
        // Exists but holds plain text: used below both as an input file and as a state file, to
        // tell unusable content from a missing file.
        folder.getChildFile ("not-audio.wav").replaceWithText ("this is not a WAV file");
        // Saves a genuine VST3 state for the LV2 case below, which must be refused for its format
        // and not because the file is missing. The audio goes to saved.wav, since out.wav must not
        // exist when the cases start.
        ASSERT_EQ (runHostTool ({ "render", vst3, "-o", path ("saved.wav"), "--state-out", path ("vst3.state") }).exitCode, 0);
        const auto out = path ("out.wav");

        struct Case
        {
            juce::StringArray arguments;
            int exitCode;
            const char* message;
        };

        // Exit code 2 means the command line itself was refused, 1 that it was well formed but
        // named something that could not be used. An unknown parameter or program belongs to the
        // second kind, as it takes the loaded plug-in to tell.
        const Case cases[] {
            { {}, 2, "no command given" },
            { { "play", vst3 }, 2, "unknown command \"play\"" },
            { { "render", vst3 }, 2, "needs an output file" },
            { { "render", vst3, "-o", out, "--bogus" }, 2, "unknown option --bogus" },
            { { "render", vst3, "-o", out, "--block-size", "0" }, 2, "--block-size expects" },
            { { "render", vst3, "-o", out, "--rate", "fast" }, 2, "--rate expects" },
            { { "render", vst3, "-o", out, "--set", "compressorThreshold" }, 2, "--set expects ID=VALUE" },
            { { "info", vst3, "--set", "width=50" }, 2, "info takes only" },
            { { "render", path ("missing.wav"), "-o", out }, 1, "no such plug-in" },
            { { "render", vst3, path ("missing.wav"), "-o", out }, 1, "no such file" },
            { { "render", vst3, path ("not-audio.wav"), "-o", out }, 1, "not a readable WAV file" },
            { { "render", vst3, "-o", out, "--set", "noSuchParameter=1" }, 1, "unknown parameter \"noSuchParameter\"" },
            { { "render", lv2, "-o", out, "--set", "noSuchParameter=1" }, 1, "unknown parameter \"noSuchParameter\"" },
            { { "render", vst3, "-o", out, "--program", "No Such Program" }, 1, "no program \"No Such Program\"" },
            { { "render", vst3, "-o", out, "--state-in", path ("missing.state") }, 1, "no such state file" },
            { { "render", lv2, "-o", out, "--state-in", path ("vst3.state") }, 1, "holds no LV2 state" },
            { { "render", vst3, "-o", out, "--state-in", path ("not-audio.wav") }, 1, "holds no VST3 state" },
            { { "render", vst3, "-o", path ("missing-folder/out.wav") }, 1, "no such folder" },
        };

        for (const auto& c : cases)
        {
            const auto run = runHostTool (c.arguments);
            const auto request = c.arguments.joinIntoString (" ");
            EXPECT_EQ (run.exitCode, c.exitCode) << request << "\n"
                                                 << run.output;
            EXPECT_TRUE (run.output.contains (c.message)) << request << "\n"
                                                          << run.output;
            // Checked after every case, so the first one to leave a file behind is reported
            // together with its request.
            EXPECT_FALSE (juce::File (out).exists()) << request;
        }
    }

    TEST_F (HostTool, HelpDescribesTheCommandsAndOptions)
    {
        // Asking for help is a success, unlike giving no command at all, which ends with 2.
        const auto run = runHostTool ({ "--help" });
        EXPECT_EQ (run.exitCode, 0);

        for (const auto* text : { "Usage:", "info", "render", "--set ID=VALUE", "--program", "--state-in", "--state-out",
                                  "--rate", "--block-size", "-o, --output" })
            EXPECT_TRUE (run.output.contains (text)) << text;
    }

    TEST_F (HostTool, InfoReportsWhatEachFormatTellsTheHost)
    {
        // The lines are matched as substrings of the whole output, so their inner spacing, and
        // with it the column layout of the report, is part of the check.
        struct Case
        {
            juce::String plugin;
            juce::StringArray lines;
        };

        const Case cases[] {
            { vst3, { "Name:             Brannoval Channel Strip", "Format:           VST3", "Version:          1.2.0", "MIDI:             no input, no output", "Bypass parameter: Bypass", "Latency:          421 samples at 48000 Hz (8.77 ms)", "Tail:             0.5 s", "  mono -> stereo       accepted", "  stereo -> mono       refused", "  5.1 -> 5.1           refused", "  0     Transient", "  46    Width                          %       100 %", "Programs (" } },
            { lv2, { "Name:             Brannoval Channel Strip", "Format:           LV2", "URI:              https://brannoval.com/plugins/channel-strip", "Latency:          421 samples at 48000 Hz (8.77 ms)", "  stereo -> stereo     accepted" } },
        };

        for (const auto& c : cases)
        {
            // No rate is given, so the figures are those at the default of 48000 Hz: 421 / 48000 s
            // = 8.77 ms.
            const auto run = runHostTool ({ "info", c.plugin });
            EXPECT_EQ (run.exitCode, 0) << run.output;

            for (const auto& line : c.lines)
                EXPECT_TRUE (run.output.contains (line)) << line << "\nin:\n"
                                                         << run.output;
        }

        // The latency has to be found for the requested rate: scaling the 48000 Hz figure would
        // give 421 * 44100 / 48000, about 387 and not 392.
        const auto at44k = runHostTool ({ "info", vst3, "--rate", "44100", "--block-size", "64" });
        EXPECT_TRUE (at44k.output.contains ("Latency:          392 samples at 44100 Hz")) << at44k.output;
    }

    // The demo goes through the built VST3 into a file; the report's figures are those of the file.
    TEST_F (HostTool, RendersTheDemoAndReportsTheFileLevels)
    {
        const auto out = folder.getChildFile ("demo.wav");
        // With no input file named, the tool renders its demo signal.
        const auto run = runHostTool ({ "render", vst3, "-o", out.getFullPathName(), "--set", "compressorThreshold=-20",
                                        "--set", "width=50" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // The report shows the value as the plug-in words it, "-20" coming back as "-20.0 dB". The
        // line break in the next check makes sure nothing follows "50 %".
        EXPECT_TRUE (run.output.contains ("Set:              compressorThreshold = -20.0 dB")) << run.output;
        EXPECT_TRUE (run.output.contains ("Set:              width = 50 %\n")) << run.output;
        EXPECT_EQ (figureAfter (run.output, "Latency"), 421.0);
        // Depends on the speed of the machine, so it is merely required to be positive.
        EXPECT_GT (figureAfter (run.output, "Real-time factor"), 0.0);

        // Expected at 48000 Hz: 264828 samples of demo and 0.5 * 48000 = 24000 of tail, 288828 in
        // all.
        host::AudioClip rendered;
        ASSERT_TRUE (host::readWav (out, rendered).wasOk());
        EXPECT_EQ (rendered.sampleRate, 48000.0);
        EXPECT_EQ (rendered.samples.getNumChannels(), 2);
        // The demo plus the plug-in's 0.5 s tail.
        EXPECT_EQ (rendered.samples.getNumSamples(), host::makeDemoSignal (48000.0).getNumSamples() + 24000);

        const auto levels = host::measureLevels (rendered.samples);
        // The levels are measured afresh from the file. The margin leaves room for a printed
        // figure rounded to two decimals, which is off by 0.005 at most.
        EXPECT_NEAR (figureAfter (run.output, "Peak"), levels.peakDb, 0.006);
        EXPECT_NEAR (figureAfter (run.output, "RMS"), levels.rmsDb, 0.006);
        // Broad limits that catch a render reaching full scale or one that is close to silence.
        EXPECT_LT (levels.peakDb, 0.0);
        EXPECT_GT (levels.rmsDb, -40.0);
    }

    // A program chosen by name is the same preset through either format, sample for sample.
    TEST_F (HostTool, AProgramSoundsTheSameThroughBothFormats)
    {
        // Filled in loop order: index 0 is the VST3 render, index 1 the LV2 one.
        std::vector<host::AudioClip> renders;

        for (const auto& plugin : { vst3, lv2 })
        {
            // Both formats write to the same file, so each render is read into memory before the
            // next run replaces it.
            const auto out = folder.getChildFile ("kick.wav");
            const auto run = runHostTool ({ "render", plugin, "-o", out.getFullPathName(), "--program", "Kick" });
            ASSERT_EQ (run.exitCode, 0) << run.output;
            EXPECT_TRUE (run.output.contains ("Set:              program = Kick")) << run.output;

            renders.emplace_back();
            ASSERT_TRUE (host::readWav (out, renders.back()).wasOk());
        }

        // Just the length of the demo is compared, so the formats may differ in how much tail
        // follows it. The two fatal checks keep the loop from reading past the end of either
        // render.
        const auto demoLength = host::makeDemoSignal (48000.0).getNumSamples();
        ASSERT_GE (renders[0].samples.getNumSamples(), demoLength);
        ASSERT_GE (renders[1].samples.getNumSamples(), demoLength);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < demoLength; ++i)
                ASSERT_EQ (renders[0].samples.getSample (channel, i), renders[1].samples.getSample (channel, i))
                    << "channel " << channel << ", sample " << i;
    }

    // A state saved by one render is restored by the next through the same format: with masterBypass on in
    // it, a mono file comes out unchanged on both channels, aligned with the input, at the file's own rate.
    TEST_F (HostTool, StateRoundTripAndLatencyAlignedOutput)
    {
        // Noise rather than a steady tone: a shift by a whole period of a tone would go unnoticed,
        // while with noise even one sample of misalignment shows.
        const auto signal = noise (44100, 0.5f, 7);
        host::AudioClip input;
        // The rate is given in the file and not on the tool's command line, so an output at 44100
        // Hz shows that the render follows its input.
        input.sampleRate = 44100.0;
        input.samples.setSize (1, static_cast<int> (signal.size()));
        input.samples.copyFrom (0, 0, signal.data(), static_cast<int> (signal.size()));
        // The samples are compared for exact equality at the end, so they must survive being
        // written and read without rounding.
        ASSERT_TRUE (host::writeWav (folder.getChildFile ("input.wav"), input).wasOk());

        for (const auto& plugin : { vst3, lv2 })
        {
            // Written anew for each format, because a state is restored through the format that
            // saved it.
            const auto state = folder.getChildFile ("bypassed.state").getFullPathName();
            // This run is needed for its state file; its audio is not looked at. It renders the
            // demo at 48000 Hz, so the state is later restored at another rate.
            const auto saved = runHostTool ({ "render", plugin, "-o", path ("first.wav"), "--set", "masterBypass=On",
                                              "--state-out", state });
            ASSERT_EQ (saved.exitCode, 0) << saved.output;
            ASSERT_TRUE (juce::File (state).existsAsFile());

            const auto out = folder.getChildFile ("restored.wav");
            // masterBypass is not set here, so it can be on only through the restored state. The
            // block size does not divide the latency, 392 being three blocks of 100 and 92 samples
            // more, so the alignment has to be right within a block.
            const auto run = runHostTool ({ "render", plugin, path ("input.wav"), "-o", out.getFullPathName(),
                                            "--state-in", state, "--block-size", "100" });
            ASSERT_EQ (run.exitCode, 0) << run.output;
            EXPECT_EQ (figureAfter (run.output, "Latency"), 392.0) << plugin;

            host::AudioClip rendered;
            ASSERT_TRUE (host::readWav (out, rendered).wasOk());
            EXPECT_EQ (rendered.sampleRate, 44100.0);
            ASSERT_EQ (rendered.samples.getNumChannels(), 2) << plugin;
            // The output may run on past the input with a tail, but must not be shorter, or the
            // loop would read beyond its end.
            ASSERT_GE (rendered.samples.getNumSamples(), static_cast<int> (signal.size()));

            // Output sample i is held against input sample i although the plug-in delays by 392
            // samples, so the tool must have taken that delay out. Both channels are compared with
            // the one input channel.
            for (int channel = 0; channel < 2; ++channel)
                for (size_t i = 0; i < signal.size(); ++i)
                    ASSERT_EQ (rendered.samples.getSample (channel, static_cast<int> (i)), signal[i])
                        << plugin << ", channel " << channel << ", sample " << i;
        }
    }

    // An LV2 bundle given by its folder is the one loaded, even with another copy of the plug-in in
    // ~/.lv2, through the tool and through the hosting the tests use: a bundle with an emptied library fails.
    // The given bundle lies in folders named before and after the installed copy: where both are read,
    // which library is opened follows the order of their names.
    TEST_F (HostTool, AnLv2BundleIsLoadedFromItselfNotFromAnInstalledCopy)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto userBundles = home.getChildFile (".lv2");
        // Copies the built bundle into the given folder under its own name, so that the two copies
        // differ in their parent folder alone, and returns where it lies. It uses EXPECT because
        // the fatal ASSERT macros cannot be used in a function that returns a value.
        const auto copyBundle = [&] (const juce::File& into, bool emptied)
        {
            const auto bundle = into.getChildFile (builtPlugin (PluginFormat::lv2).getFileName());
            EXPECT_TRUE (into.createDirectory());
            EXPECT_TRUE (builtPlugin (PluginFormat::lv2).copyDirectoryTo (bundle));

            if (emptied)
            {
                // The rest of the bundle stays, so it still describes the plug-in but has no code
                // to load. The file name is spelled out and must match the library in the built
                // bundle, or that library would stay intact.
                EXPECT_TRUE (bundle.getChildFile ("libBrannoval Channel Strip.so").replaceWithData (nullptr, 0));
            }

            return bundle;
        };

        // Exactly one of the two copies is emptied in each case, so whether loading succeeds tells
        // which of them was opened.
        struct Case
        {
            const char* what;
            juce::File givenFolder;
            bool installedEmptied, givenEmptied;
        };

        // In plain character order "-" comes before "." and "g" after it, so "-given" sorts before
        // ".lv2" and "given" after it.
        const Case cases[] {
            { "an emptied bundle named before an intact installed copy", home.getChildFile ("-given"), false, true },
            { "an emptied bundle named after an intact installed copy", home.getChildFile ("given"), false, true },
            { "an intact bundle named before an emptied installed copy", home.getChildFile ("-given"), true, false },
            { "an intact bundle named after an emptied installed copy", home.getChildFile ("given"), true, false },
        };

        for (const auto& c : cases)
        {
            // Installed again for each case, as the end of the loop removes it.
            copyBundle (userBundles, c.installedEmptied);
            const auto given = copyBundle (c.givenFolder, c.givenEmptied).getFullPathName();

            {
                // The inner scope releases the plug-in, and then the loader declared before it,
                // ahead of the tool's run and the deletion of the bundles. Loading must succeed
                // just when the given bundle is intact, whatever state the installed copy is in.
                host::PluginLoader loader;
                host::LoadedPlugin loaded;
                EXPECT_EQ (loader.load (given, 48000.0, 512, loaded).wasOk(), ! c.givenEmptied) << c.what;
            }

            // The same question put to the tool in its own process. It inherits this process's
            // home and so sees the same installed copy.
            const auto run = runHostTool ({ "render", given, "-o", path ("out.wav") });
            EXPECT_EQ (run.exitCode == 0, ! c.givenEmptied) << c.what << "\n"
                                                            << run.output;

            // Both folders lie outside the fixture's scratch folder, so TearDown would not remove
            // them, and an installed copy left here could be found by later tests. The whole .lv2
            // folder goes, which is why the test needs a home of its own.
            userBundles.deleteRecursively();
            c.givenFolder.deleteRecursively();
        }
    }

} // namespace
} // namespace brannoval::test
