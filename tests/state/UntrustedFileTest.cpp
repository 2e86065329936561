/*
 * Checks that user files are read only when they are regular, small enough and strict UTF-8, and
 * that reading the settings or the update cache ends even when something hostile stands in their
 * place. Small helpers put FIFOs, device links or exact bytes at a path. The first test passes
 * such files straight to the reader and compares the text. The second goes through the plug-in's
 * own settings and cache code, one child process per case, and asks only that the child finishes.
 */
#include <gtest/gtest.h>

#include "editor/UpdateCheck.h"
#include "editor/WindowSize.h"
#include "state/UntrustedFile.h"
#include "state/UserFolders.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace brannoval::test
{
namespace
{
    // The limit is inclusive: the cases below expect 1000 bytes to be read and 1001 to be refused.
    constexpr size_t limitBytes = 1000;

    // Opening a FIFO for reading normally blocks until a writer opens it, and no writer ever comes
    // here. The parent folder has to exist first, because mkfifo does not create it.
    juce::File makeFifo (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
        return file;
    }

    // The device delivers zero bytes without end, so a reader that goes on until the end of the
    // file would never stop.
    juce::File linkToDevice (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // The file the call is made on is the target; the argument is where the link is created.
        juce::File ("/dev/zero").createSymbolicLink (file, true);
        return file;
    }

    // Takes a string with its own length, so the content may hold zero bytes or invalid UTF-8.
    juce::File withBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        // Writing no data would delete the file.
        if (bytes.empty())
            file.create();
        else
            file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // Only a free folder name is picked here; the folder itself appears when a helper first
    // creates a parent directory. Removing it does not follow symbolic links, so a link to a
    // device is deleted and not its target.
    class UntrustedFile : public ::testing::Test
    {
    protected:
        void TearDown() override { folder.deleteRecursively(); }

        juce::File at (const char* name) const { return folder.getChildFile (name); }

        // In this process's own home: tests running beside it share the temporary folder.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                      .getNonexistentChildFile ("untrusted", {}, false);
    };

    TEST_F (UntrustedFile, ReadsOnlySmallRegularFilesOfStrictUtf8)
    {
        struct Case
        {
            const char* name;
            // A function rather than a file, so each file is made only when the loop reaches its
            // case.
            std::function<juce::File()> make;
            // No value means the file is refused. This differs from an empty string, which is what
            // an empty but acceptable file gives.
            std::optional<juce::String> text;
        };

        const Case cases[] {
            { "plain text", [&]
              { return withBytes (at ("plain"), "windowSize=150"); },
              juce::String ("windowSize=150") },
            { "a byte-order mark is skipped", [&]
              { return withBytes (at ("bom"), "\xEF\xBB\xBF<a/>"); },
              juce::String ("<a/>") },
            { "letters beyond ASCII", [&]
              { return withBytes (at ("accents"), "Caf\xC3\xA9"); },
              juce::String (juce::CharPointer_UTF8 ("Caf\xC3\xA9")) },
            { "exactly the limit", [&]
              { return withBytes (at ("limit"), std::string (limitBytes, 'x')); },
              juce::String::repeatedString ("x", limitBytes) },
            { "empty", [&]
              { return withBytes (at ("empty"), ""); },
              juce::String() },
            { "one byte over the limit", [&]
              { return withBytes (at ("over"), std::string (limitBytes + 1, 'x')); },
              std::nullopt },
            { "missing", [&]
              { return at ("missing"); },
              std::nullopt },
            { "a folder", [&]
              { at ("folder").createDirectory(); return at ("folder"); },
              std::nullopt },
            { "a FIFO", [&]
              { return makeFifo (at ("fifo")); },
              std::nullopt },
            { "a link to a device", [&]
              { return linkToDevice (at ("zero")); },
              std::nullopt },
            { "an over-long zero", [&]
              { return withBytes (at ("overlong"), "Def\xC0\x80"
                                                   "ault"); },
              std::nullopt },
            { "a surrogate half", [&]
              { return withBytes (at ("surrogate"), "\xED\xA0\x80"); },
              std::nullopt },
            { "UTF-16 with its mark", [&]
              { return withBytes (at ("utf16"), std::string ("\xFF\xFE<\0a\0/\0>\0", 10)); },
              std::nullopt },
        };

        for (const auto& c : cases)
            EXPECT_EQ (state::readUntrustedText (c.make(), limitBytes), c.text) << c.name;
    }

    // The files the plug-in reads from the user's folders at the start of an editor, replaced by
    // something that would make a careless reader wait for ever, read without end or fetch a DTD.
    // Each runs in a process of its own (the settings are read once per process), which an alarm
    // ends when the reading hangs.
    struct HostileUserFile
    {
        const char* name;
        std::function<void()> arrange;
        // Runs after the file is in place and must return before the alarm fires.
        std::function<void()> read;
    };

    juce::File settingsFile() { return userFolders::settings().getChildFile ("Settings.xml"); }

    // Sets a value before saving so that there is something to write: the case then covers saving
    // over the hostile file as well as reading it.
    void readSettingsAndSave()
    {
        window::settings().setValue ("windowSize", 125);
        window::settings().saveIfNeeded();
    }

    // The result and the text are ignored, because only the return of the call matters here.
    void readUpdateCache()
    {
        juce::String text;
        UpdateCheck::readFreshCache (UpdateCheck::cacheLocation(), text, UpdateCheck::nowMs());
    }

    TEST (UserFiles, HostileFilesInTheUsersFoldersAreNotWaitedOn)
    {
        // In this style the child starts the test program afresh instead of just forking, so it
        // does not inherit settings already loaded by the parent.
        GTEST_FLAG_SET (death_test_style, "threadsafe");

        const HostileUserFile cases[] {
            { "settings file is a FIFO", []
              { makeFifo (settingsFile()); },
              readSettingsAndSave },
            { "settings file links to a device", []
              { linkToDevice (settingsFile()); },
              readSettingsAndSave },
            { "settings file names an external DTD",
              []
              {
                  // The settings file is a regular file in this case; the trap is the DTD beside
                  // it. The entity x is not defined in the settings text, so a parser that went to
                  // the DTD to resolve it would block on the FIFO.
                  makeFifo (settingsFile().getSiblingFile ("external.dtd"));
                  withBytes (settingsFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PROPERTIES SYSTEM \"external.dtd\">"
                                             "<PROPERTIES><VALUE name=\"theme\" val=\"&x;\"/></PROPERTIES>\n");
              },
              readSettingsAndSave },
            { "update cache is a FIFO", []
              { makeFifo (UpdateCheck::cacheLocation()); },
              readUpdateCache },
            { "update cache links to a device", []
              { linkToDevice (UpdateCheck::cacheLocation()); },
              readUpdateCache },
        };

        for (const auto& c : cases)
        {
            // A hang ends in SIGALRM after five seconds, which kills the child, so it does not
            // exit with code 0 and the expectation fails. The empty pattern accepts whatever the
            // child prints to stderr.
            EXPECT_EXIT (
                {
                    UpdateCheck::cacheLocation().deleteFile();
                    c.arrange();
                    ::alarm (5);
                    c.read();
                    // This process's own home, which its normal end would have removed.
                    juce::File (juce::String::fromUTF8 (std::getenv ("HOME"))).deleteRecursively();
                    std::_Exit (0);
                },
                ::testing::ExitedWithCode (0), "")
                << c.name;
        }
    }
} // namespace
} // namespace brannoval::test
