/*
 * Checks that an atomic replacement swaps in the whole new content, leaves no other file behind,
 * and on failure reports the system's error text with the folder as it was. Each test creates the
 * folder and deletes it afterwards, so a listing of that folder alone shows whether a temporary
 * file was left.
 */
#include "state/AtomicFileWrite.h"

#include "tests/state/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

namespace
{
using brannoval::test::entriesOf;

juce::Result replace (const juce::File& target, const std::string& content)
{
    return brannoval::state::replaceFileAtomically (target, content.data(), content.size());
}

class AtomicFileWrite : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // In the test program's own home, which no other test program shares.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("atomic-write");
    const juce::File target = folder.getChildFile ("Take.brannoval-preset");
};
} // namespace

TEST_F (AtomicFileWrite, ReplacesTheWholeContentAndLeavesNothingElse)
{
    ASSERT_TRUE (replace (target, std::string (5000, 'a')).wasOk());
    ASSERT_TRUE (replace (target, "short").wasOk());

    EXPECT_EQ (target.loadFileAsString(), "short") << "nothing of the longer content before";
    EXPECT_EQ (entriesOf (folder), juce::StringArray ("Take.brannoval-preset"));

    // The permissions any new file of the user gets, as before: not those of a private temporary.
    const auto mask = ::umask (0);
    ::umask (mask);
    struct stat info
    {
    };
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // With a mask of 022, for example, 0666 & ~022 gives 0644, while a private temporary would
    // have 0600.
    EXPECT_EQ (info.st_mode & 0777, 0666 & ~mask);
}

TEST_F (AtomicFileWrite, FailuresGiveTheSystemsReasonAndLeaveTheTargetAlone)
{
    struct Case
    {
        const char* name;
        // A function rather than a path, since the second case must first put a folder where the
        // target belongs, once its turn comes.
        std::function<juce::File()> target;
        const char* reason;
    };

    const Case cases[] {
        { "missing folder", [this]
          { return folder.getChildFile ("gone/Take.brannoval-preset"); },
          "No such file or directory" },
        { "a folder in the target's place", [this]
          { target.getChildFile ("inside").create(); return target; },
          "Is a directory" },
    };

    for (const auto& c : cases)
    {
        // Runs before the listing, so the obstacle a case creates counts as there from the start.
        const auto file = c.target();
        const auto before = entriesOf (folder);

        const auto result = replace (file, "new content");

        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_EQ (result.getErrorMessage(), c.reason) << c.name;
        EXPECT_EQ (entriesOf (folder), before) << c.name << ": the temporary file is gone";
    }

    // The failed replacement must not have emptied the folder that stood in the target's place.
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
}
