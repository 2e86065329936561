/*
 * Tests the update check from the parsing of a version list up to the notice in the editor.
 * Parsing, comparison and the cache format are tested with tables; the fetch runs against a
 * loopback server, and the tests then look at updateAvailable, the paths the server was asked for
 * and the cache's content. Site address, certificate authorities and cache file are shared by the
 * whole process, so a test sets them before it makes a check, and the fixture puts them back.
 * Waiting is done by pumping messages, because timers need the message loop to run.
 */
#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "editor/UpdateNotice.h"
#include "engine/processor/PluginProcessor.h"

#include "editor/FaceplateResources.h"
#include "tests/editor/LoopbackWebServer.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{
using namespace guiTests;

constexpr juce::int64 hourMs = 60 * 60 * 1000;
constexpr juce::int64 dayMs = 24 * hourMs;

// What waits on the update thread is bounded by the hang guard alone: that thread runs at the lowest
// priority, so on a fully loaded machine it waits seconds for its turn.
constexpr int noticePollMs = 1000;
// findVersion compares this name with its letter case, so lists in these tests must spell it the
// same way.
const juce::String product { "Brannoval Channel Strip" };

// A build made with an empty site has no check: its processors hold none.
const bool builtWithSite = std::string_view (BRANNOVAL_UPDATE_SITE).size() > 0;

// One identity for the whole run: making keys takes a moment.
const LoopbackIdentity& trustedIdentity()
{
    // Made at the first call and kept until the process ends, so servers may hold a pointer to it.
    static const LoopbackIdentity identity;
    return identity;
}

/** A secure server with the trusted identity. */
class LoopbackServer : public LoopbackWebServer
{
public:
    explicit LoopbackServer (Replies repliesToUse, int handshakeDelayMs = 0) :
        LoopbackWebServer (std::move (repliesToUse), &trustedIdentity(), handshakeDelayMs)
    {
    }
};

const juce::String versionsPath { "/downloads/versions.txt" };
using Replies = LoopbackServer::Replies;

/** Every check made here talks to a server of the test's own, whose certificate it trusts: the site
    address points at it, and the cache starts out as the test says. The site address, the trusted
    authorities and a fresh, empty cache are put back afterwards. */
class UpdateCheckWithServer : public testing::Test
{
protected:
    void SetUp() override { UpdateCheck::certificateAuthorities = trustedIdentity().pemFile().getFullPathName(); }

    void TearDown() override
    {
        UpdateCheck::siteUrl = savedSiteUrl;
        UpdateCheck::certificateAuthorities = {};
        // The empty text is stamped with the current time. A check that starts in a later test
        // finds it fresh and goes to no server.
        UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs(), {});
    }

    void useServer (const LoopbackServer& server)
    {
        // A failed ASSERT returns from this helper alone; the calling test runs on.
        ASSERT_TRUE (server.isListening());
        UpdateCheck::siteUrl = server.url();
    }

    static void writeStaleCache (const juce::String& text)
    {
        // 25 hours old: an hour beyond the limit, so the time a test takes cannot make it count as
        // fresh.
        UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs() - dayMs - hourMs, text);
    }

    static juce::String cacheContent() { return UpdateCheck::cacheLocation().loadFileAsString(); }

    /** Starts the check and waits for its thread to have asked the server and run to the end. */
    static void runToEnd (UpdateCheck& check, const LoopbackServer& server)
    {
        // The request is awaited before the end of the thread, so the message tells a check that
        // never asked from one that never ended. Tests in which no request may arrive cannot use
        // this helper and start the check themselves.
        check.start();
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! server.requestedPaths().isEmpty(); },
                                hangGuardMs))
            << "the server was never asked";
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! check.isChecking(); },
                                hangGuardMs))
            << "the fetch thread never ended";
    }

    // Read when the fixture is constructed, before SetUp or a test can change the address.
    const juce::String savedSiteUrl = UpdateCheck::siteUrl;
};

/** A fake xdg-open first on the PATH that only records what it was asked to open. */
class RecordingBrowser
{
public:
    RecordingBrowser() :
        savedPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        folder.createDirectory();
        // The script's printf adds no line feed, so the record holds exactly the first argument
        // and can be compared with an address as it is.
        const auto script = folder.getChildFile ("xdg-open");
        // Shell built-ins only: nothing else is on this PATH.
        script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record().getFullPathName() + "\"\n", false, false, "\n");
        // Without the execute permission a search of the PATH would not run the script.
        script.setExecutePermission (true);
        // Replaces the PATH of the whole process, which programs it starts inherit; the destructor
        // has to restore it.
        setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~RecordingBrowser()
    {
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** What was opened, waiting up to `timeoutMs` for it; empty when nothing was. */
    juce::String opened (int timeoutMs) const
    {
        // Ends early once the record has content. After a timeout the read below finds no file and
        // gives an empty string.
        pumpUntil ([this]
                   { return record().loadFileAsString().isNotEmpty(); },
                   timeoutMs);
        return record().loadFileAsString();
    }

private:
    juce::File record() const { return folder.getChildFile ("opened.txt"); }

    // In this process's own home: tests running beside it share the temporary folder.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("browser", {}, false);
    juce::String savedPath;
};

/** The pixels that the notice drew, on a transparent ground. */
struct Ink
{
    int count = 0;
    // Has a meaning only when count is above zero.
    juce::Rectangle<int> extent;
    // The colour of the most opaque pixel, the first one found on a tie. Edges of letters are
    // partly transparent, so this is the text's own colour wherever a pixel is fully covered.
    juce::Colour strongest;
};

Ink inkOf (juce::Component& component)
{
    // At a scale of 1 a picture pixel is one unit of the component, so the extent can be compared
    // with its bounds.
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    Ink ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getAlpha() == 0)
                continue;

            ink.extent = ink.count == 0 ? juce::Rectangle<int> (x, y, 1, 1) : ink.extent.getUnion ({ x, y, 1, 1 });
            ++ink.count;

            if (pixel.getAlpha() > ink.strongest.getAlpha())
                ink.strongest = pixel;
        }

    return ink;
}
} // namespace

//==============================================================================
TEST (UpdateCheckFindVersion, TakesTheFirstLineThatNamesTheProductWithAVersion)
{
    struct Case
    {
        const char* what;
        juce::String text;
        juce::String expected;
    };

    // An empty expectation means that no line qualifies. The name has to open the line after any
    // blanks and be followed by blanks and a version of digits and dots alone: "Pro 2.0" fails
    // because "Pro" stands where the version should be, and "1.3b" because of its letter. A line
    // that fails does not end the search, as the beta case shows.
    const Case cases[] = {
        { "plain line", "Brannoval Channel Strip 1.2.1", "1.2.1" },
        { "among other products", "Brannoval Bus 2.0\nBrannoval Channel Strip 1.3\nBrannoval Gate 4.1\n", "1.3" },
        { "first qualifying line wins", "Brannoval Channel Strip 1.4\nBrannoval Channel Strip 1.9\n", "1.4" },
        { "a beta line is skipped", "Brannoval Channel Strip beta\nBrannoval Channel Strip 1.3\n", "1.3" },
        { "other letter case", "brannoval channel strip 1.3\n", "" },
        { "leading blanks and trailing blanks", "   \tBrannoval Channel Strip 1.3  \r\n", "1.3" },
        { "extra blanks before the version", "Brannoval Channel Strip    1.3", "1.3" },
        { "longer product name", "Brannoval Channel Strip Pro 2.0\n", "" },
        { "name glued to more letters", "Brannoval Channel StripX 2.0\n", "" },
        { "no version", "Brannoval Channel Strip\n", "" },
        { "dots without digits", "Brannoval Channel Strip ...\n", "" },
        { "version with letters", "Brannoval Channel Strip 1.3b\n", "" },
        { "carriage returns only", "Other 1.0\rBrannoval Channel Strip 1.5\rMore 2.0", "1.5" },
        { "carriage return and line feed", "Other 1.0\r\nBrannoval Channel Strip 1.6\r\n", "1.6" },
        { "empty text", "", "" },
        { "single field", "Brannoval Channel Strip 7", "7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateCheck::findVersion (c.text, product), c.expected) << c.what;
}

TEST (UpdateCheckIsNewer, ComparesFieldByFieldWithMissingFieldsAsZero)
{
    struct Case
    {
        juce::String a, b;
        bool expected;
    };

    // Fields are compared as numbers from the left: for "1.10" against "1.2.0" the first fields
    // are equal and 10 is above 2, although as text "1.10" would sort first. Equal versions are
    // not newer in either direction, whatever the number of fields, which the two cases with "1.2"
    // and "1.2.0" check.
    const Case cases[] = {
        { "1.2.1", "1.2.0", true },
        { "1.2.0", "1.2.0", false },
        { "1.2", "1.2.0", false },
        { "1.2.0", "1.2", false },
        { "1.1.9", "1.2.0", false },
        { "1.10", "1.2.0", true },
        { "1.10.0", "1.9.3", true },
        { "2", "1.99.99", true },
        { "1.2.0.1", "1.2", true },
        { "1..3", "1.0.2", true }, // an empty field counts as 0
        { "1.2.", "1.2.0", false },
        { "01.02.003", "1.2.3", false }, // leading zeros do not count
        { "1.2.3b", "1.2.3", false },    // a field's value is its leading digits
        { "1.x", "1.0", false },
        { "", "1.2.0", false },
        { "1.2.0", "", false },
        { "1.99999999999999999999999", "1.99999999999999999999998", true }, // longer than any integer type
        { "1.99999999999999999999998", "1.99999999999999999999999", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateCheck::isNewer (c.a, c.b), c.expected) << c.a << " against " << c.b;
}

TEST (UpdateCheckCache, IsFreshForLessThanADayAfterAPositiveStamp)
{
    const juce::TemporaryFile temporary;
    const auto file = temporary.getFile();
    // A fixed time instead of the clock makes the limits exact to the millisecond.
    constexpr juce::int64 now = 1'800'000'000'000;

    struct Case
    {
        const char* what;
        juce::String content;
        bool fresh;
        juce::String text;
    };

    const auto stamped = [] (juce::int64 stamp, const juce::String& rest)
    { return juce::String (stamp) + "\n" + rest; };

    // A stamp is fresh when it is above zero, not later than now and less than a day old: an age
    // of one day less 1 ms passes, a full day does not. The text is expected back even where the
    // stamp is not fresh, because a failed fetch falls back on the old list.
    const Case cases[] = {
        { "just written", stamped (now, "Brannoval Channel Strip 1.3\n"), true, "Brannoval Channel Strip 1.3\n" },
        { "23 h 59 min old", stamped (now - dayMs + 60'000, "list"), true, "list" },
        { "one millisecond short of a day", stamped (now - dayMs + 1, "list"), true, "list" },
        { "exactly a day old", stamped (now - dayMs, "list"), false, "list" },
        { "older than a day", stamped (now - 3 * dayMs, "list"), false, "list" },
        { "stamp in the future", stamped (now + 1, "list"), false, "list" },
        { "stamp zero", stamped (0, "list"), false, "list" },
        { "negative stamp", stamped (-5, "list"), false, "list" },
        { "stamp not a number", "soon\nlist", false, "list" },
        { "stamp with blanks and a plus sign", "  +" + juce::String (now - 1000) + "\nlist", true, "list" },
        { "stamp followed by other characters", juce::String (now - 1000) + "ms trailing\nlist", true, "list" },
        { "stamp beyond any integer", "99999999999999999999999999\nlist", false, "list" },
        { "no line feed: a stamp, no text", juce::String (now - 1000), true, "" },
        { "empty text", stamped (now - 1000, ""), true, "" },
        { "only the first line feed splits", stamped (now - 1000, "a\nb\r\nc"), true, "a\nb\r\nc" },
        { "empty file", "", false, "" },
    };

    for (const auto& c : cases)
    {
        // The null line ending leaves line feeds and carriage returns in the content as they are.
        ASSERT_TRUE (file.replaceWithText (c.content, false, false, nullptr));
        // Filled beforehand, so a read that does not set the text is noticed, also where an empty
        // text is expected.
        juce::String text { "left over" };
        EXPECT_EQ (UpdateCheck::readFreshCache (file, text, now), c.fresh) << c.what;
        EXPECT_EQ (text, c.text) << c.what;
    }

    // A missing file is not fresh and still has to clear the text.
    juce::String text { "left over" };
    EXPECT_FALSE (UpdateCheck::readFreshCache (file.getSiblingFile ("missing.txt"), text, now));
    EXPECT_EQ (text, "");
}

TEST (UpdateCheckCache, IsWrittenAsStampLineFeedAndListInItsOwnFolder)
{
    const juce::TemporaryFile temporary;
    // Neither the temporary path nor the folder below it exists yet, so writeCache has to create
    // both.
    const auto file = temporary.getFile().getChildFile ("deeper").getChildFile ("update-check.txt");

    UpdateCheck::writeCache (file, 1234, "Brannoval Channel Strip 1.3\r\nOther 2.0");

    // Compared as raw bytes, so a changed line ending would be noticed.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "1234\nBrannoval Channel Strip 1.3\r\nOther 2.0");
    // The temporary path has become a folder with content, which has to be removed with all it
    // holds.
    temporary.getFile().deleteRecursively();
}

TEST (UpdateCheckCache, LivesInTheMakersCacheFolder)
{
    // Relies on the test run setting XDG_CACHE_HOME; the fallback here is an empty path.
    const auto expected = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {}))
                              .getChildFile ("Brannoval Audio")
                              .getChildFile ("update-check.txt");
    EXPECT_EQ (UpdateCheck::cacheLocation(), expected);

    const UpdateCheck check;
    EXPECT_EQ (check.cacheFile, expected);
}

TEST (UpdateCheckAddresses, AreBuiltOnTheSiteTheBuildNames)
{
    const juce::String site { BRANNOVAL_UPDATE_SITE };
    // Holds only if earlier tests in the process have put the address back, as the fixture's
    // TearDown does.
    EXPECT_EQ (UpdateCheck::siteUrl, site);

    const UpdateCheck check;
    EXPECT_EQ (check.versionsUrl, site + "/downloads/versions.txt");
    EXPECT_EQ (check.downloadUrl, site + "/download/channel-strip/");
}

//==============================================================================
TEST_F (UpdateCheckWithServer, FreshCacheDecidesOnTheMessageThreadWithoutAThread)
{
    // The server offers 9.0, so a check that asked it would find an update in every case; the
    // three cases that expect none show that the cached list decides.
    const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 9.0\n" } } });
    useServer (server);

    struct Case
    {
        juce::String cachedList;
        bool expected;
    };

    const Case cases[] = {
        { "Brannoval Channel Strip 1.2.1\n", true },
        { "Brannoval Channel Strip 1.2\n", false },
        { "Other 5.0\n", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        // 23 hours old, and written by hand so that the exact content can be compared afterwards.
        const auto content = juce::String (UpdateCheck::nowMs() - 23 * hourMs) + "\n" + c.cachedList;
        ASSERT_TRUE (UpdateCheck::cacheLocation().replaceWithText (content, false, false, nullptr));

        UpdateCheck check;
        check.start();
        // Read straight after start, with no messages pumped: the decision must have been made
        // inside that call.
        EXPECT_EQ (check.updateAvailable.load(), c.expected) << c.cachedList;

        // Gives a thread or request that should not exist time to show itself before the checks
        // below.
        pumpMessages (100);
        EXPECT_FALSE (check.isChecking());
        EXPECT_EQ (cacheContent(), content) << "a fresh cache is not written";
    }

    EXPECT_TRUE (server.requestedPaths().isEmpty());
}

TEST_F (UpdateCheckWithServer, StartsOnlyOnce)
{
    const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 9.0\n" } } });
    useServer (server);
    // Fresh and older than the build, so the first start decides on no update without asking.
    UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs(), "Brannoval Channel Strip 1.0\n");

    UpdateCheck check;
    check.start();
    EXPECT_FALSE (check.updateAvailable.load());

    // Even with a newer answer waiting, a second start in the same life does nothing.
    writeStaleCache ("Brannoval Channel Strip 2.0\n");
    // If this start did anything, it would either take 2.0 from the cache or ask the server for
    // 9.0, and one of the checks below would see it.
    check.start();
    pumpMessages (200);
    EXPECT_FALSE (check.isChecking());
    EXPECT_FALSE (check.updateAvailable.load());
    EXPECT_TRUE (server.requestedPaths().isEmpty());
}

TEST_F (UpdateCheckWithServer, FetchesAStaleCacheAndKeepsTheListOnlyWhenItNamesTheProduct)
{
    // Newer than the build, so the flag is expected to be set whenever this list stays in use.
    const juce::String oldList { "Brannoval Channel Strip 1.5\n" };
    // 410 lines of 10 characters make 4100, which puts the product's line just past the 4096 that
    // are kept.
    const juce::String longList = juce::String::repeatedString ("Other 1.0\n", 410) + "Brannoval Channel Strip 3.0\n";

    struct Case
    {
        const char* what;
        LoopbackServer::Reply reply;
        bool expected;
        juce::String cachedAfterwards;
    };

    // In the cases of malformed text the answer's 1.3 and the old list's 1.5 both count as
    // updates, so the flag cannot tell which was used; the cached text does. Each of those answers
    // names the product properly and is refused for its bytes alone: a byte that UTF-8 does not
    // use, a needlessly long form, a surrogate, a value above the range, and a three-byte
    // character missing its last byte.
    const Case cases[] = {
        { "newer version listed", { 200, "Brannoval Bus 9.0\nBrannoval Channel Strip 1.2.1\n" }, true, "Brannoval Bus 9.0\nBrannoval Channel Strip 1.2.1\n" },
        { "older version listed", { 200, "Brannoval Channel Strip 1.1.9\n" }, false, "Brannoval Channel Strip 1.1.9\n" },
        { "same version listed", { 200, "Brannoval Channel Strip 1.2\n" }, false, "Brannoval Channel Strip 1.2\n" },
        { "not found: the old list stays", { 404, "Brannoval Channel Strip 9.9\n" }, true, oldList },
        { "server error: the old list stays", { 500, {} }, true, oldList },
        { "empty body: the old list stays", { 200, {} }, true, oldList },
        { "list without this product: the old list stays", { 200, "Brannoval Bus 9.0\n" }, true, oldList },
        { "product beyond the first 4096 characters: the old list stays", { 200, longList.toStdString() }, true, oldList },
        { "stray byte: the old list stays", { 200, "Brannoval Channel Strip 1.3\n\xff\n" }, true, oldList },
        { "overlong form: the old list stays", { 200, "Brannoval Channel Strip 1.3\n\xc0\xaf\n" }, true, oldList },
        { "surrogate: the old list stays", { 200, "Brannoval Channel Strip 1.3\n\xed\xa0\x80\n" }, true, oldList },
        { "beyond U+10FFFF: the old list stays", { 200, "Brannoval Channel Strip 1.3\n\xf4\x90\x80\x80\n" }, true, oldList },
        { "cut sequence at the end: the old list stays", { 200, "Brannoval Channel Strip 1.3\n\xe2\x82" }, true, oldList },
        { "well-formed characters of every length", { 200, "Brannoval Channel Strip 1.3\n\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b\n" }, true, juce::String::fromUTF8 ("Brannoval Channel Strip 1.3\n\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b\n") },
        { "slow but in time", { 200, "Brannoval Channel Strip 1.2.2\n", {}, 1500 }, true, "Brannoval Channel Strip 1.2.2\n" },
    };

    for (const auto& c : cases)
    {
        const LoopbackServer server (Replies { { versionsPath, c.reply } });
        useServer (server);
        writeStaleCache (oldList);

        UpdateCheck check;
        // The two times enclose the run, so the stamp read below must have been written during it
        // and not by writeStaleCache.
        const auto before = UpdateCheck::nowMs();
        runToEnd (check, server);
        const auto after = UpdateCheck::nowMs();

        EXPECT_EQ (check.updateAvailable.load(), c.expected) << c.what;
        // Exactly one request: a refused answer is not asked for again.
        EXPECT_EQ (server.requestedPaths(), juce::StringArray (versionsPath)) << c.what;

        juce::String cached;
        // Fresh in every case, because a failed fetch stamps the old list anew.
        EXPECT_TRUE (UpdateCheck::readFreshCache (check.cacheFile, cached, after)) << c.what;
        EXPECT_EQ (cached, c.cachedAfterwards) << c.what;
        const auto stamp = cacheContent().upToFirstOccurrenceOf ("\n", false, false).getLargeIntValue();
        EXPECT_GE (stamp, before) << c.what;
        EXPECT_LE (stamp, after) << c.what;
    }
}

TEST_F (UpdateCheckWithServer, KeepsOnlyTheFirst4096CharactersOfAList)
{
    const auto line = juce::String ("Brannoval Channel Strip 1.2.5\n");

    struct Case
    {
        const char* what;
        const char* character;
    };

    // 5000 four-byte characters run past the 16 KiB that are read, which then end inside a character.
    const Case cases[] = {
        { "two bytes a character", "\xc3\xa9" },
        { "four bytes a character, cut at the answer's limit", "\xf0\x9f\x8e\x9b" },
    };

    for (const auto& c : cases)
    {
        // The first line has 30 characters. With two-byte characters the list is 10030 bytes and
        // arrives whole. With four-byte characters it is 20030: of the 16384 bytes read, 16354
        // follow the line, which is 4088 whole characters and half of another. That still makes
        // 4118 whole characters, enough for the 4096 to be kept.
        const auto list = line + juce::String::repeatedString (juce::String::fromUTF8 (c.character), 5000);
        const LoopbackServer server (Replies { { versionsPath, { 200, list.toStdString() } } });
        useServer (server);
        // Stale and empty, so a version can come from the server alone.
        writeStaleCache ({});

        UpdateCheck check;
        runToEnd (check, server);

        juce::String cached;
        UpdateCheck::readFreshCache (check.cacheFile, cached, UpdateCheck::nowMs());
        // substring counts characters, not bytes, which is how the limit is meant.
        EXPECT_EQ (cached, list.substring (0, 4096)) << c.what;
        EXPECT_TRUE (check.updateAvailable.load()) << c.what;
    }
}

TEST_F (UpdateCheckWithServer, FollowsAtMostThreeRedirectsAndOnlyToSecureAddresses)
{
    const std::string answer { "Brannoval Channel Strip 1.3\n" };
    // Hop 0 is the path the check asks for; the later ones are /moved/1, /moved/2 and so on.
    const auto hopPath = [] (int hop)
    { return hop == 0 ? versionsPath : "/moved/" + juce::String (hop); };

    // A plain server that would give the answer to a client that went there.
    const LoopbackWebServer plain (Replies { { hopPath (1), { 200, answer } } }, nullptr);

    struct Case
    {
        const char* what;
        int hops;
        bool toPlainServer;
        bool followed;
    };

    const Case cases[] = {
        { "one redirect", 1, false, true },
        { "three redirects", 3, false, true },
        { "four redirects", 4, false, false },
        { "to a plain address", 1, true, false },
    };

    for (const auto& c : cases)
    {
        Replies replies;

        // Each path redirects to the next. Three hops lead from the versions path over /moved/1
        // and /moved/2 to /moved/3, which has the answer. A redirect to the plain server carries a
        // full address; the others are a path on the same server.
        for (int hop = 0; hop < c.hops; ++hop)
            replies[hopPath (hop)] = { 302, {}, (c.toPlainServer ? plain.url() : juce::String()) + hopPath (hop + 1) };

        replies[hopPath (c.hops)] = { 200, answer };
        const LoopbackServer server (replies);
        useServer (server);
        writeStaleCache ({});

        UpdateCheck check;
        runToEnd (check, server);
        // The cache was empty, so the flag is set only if the chain was followed to its end.
        EXPECT_EQ (check.updateAvailable.load(), c.followed) << c.what;
    }

    // Not even asked: the redirect must be refused before a request goes out, not after the
    // answer.
    EXPECT_TRUE (plain.requestedPaths().isEmpty());
}

TEST_F (UpdateCheckWithServer, AsksOnlySecureServersWhoseCertificateIsTrusted)
{
    const Replies replies { { versionsPath, { 200, "Brannoval Channel Strip 1.3\n" } } };
    const LoopbackWebServer plain (replies, nullptr);
    // A second identity, which is not among the authorities that SetUp named.
    const LoopbackIdentity stranger;
    const LoopbackWebServer untrusted (replies, &stranger);

    for (const auto* server : { &plain, &untrusted })
    {
        ASSERT_TRUE (server->isListening());
        UpdateCheck::siteUrl = server->url();
        writeStaleCache ("Brannoval Channel Strip 1.0\n");

        UpdateCheck check;
        // Started without runToEnd, which would wait for a request that neither server may
        // receive.
        check.start();
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! check.isChecking(); },
                                hangGuardMs));

        // The cached 1.0 is older than the build, so a set flag would mean that the server's 1.3
        // was accepted.
        EXPECT_FALSE (check.updateAvailable.load()) << server->url();
        EXPECT_TRUE (server->requestedPaths().isEmpty()) << server->url();
    }
}

TEST_F (UpdateCheckWithServer, AFailedFetchIsNotRepeatedForADay)
{
    // With no replies set up, the request is recorded but brings no list.
    const LoopbackServer server (Replies {});
    useServer (server);
    writeStaleCache ("Brannoval Channel Strip 1.4\n");

    {
        UpdateCheck check;
        runToEnd (check, server);
        // The flag comes from the old list: 1.4 is newer than the build.
        EXPECT_TRUE (check.updateAvailable.load());
    }

    // The next process (a new check object) finds the re-stamped answer and asks nobody.
    UpdateCheck next;
    next.start();
    // Set as soon as start returns, so it was decided from the cache.
    EXPECT_TRUE (next.updateAvailable.load());
    pumpMessages (200);
    EXPECT_FALSE (next.isChecking());
    // The one request is that of the first check.
    EXPECT_EQ (server.requestedPaths().size(), 1);
}

TEST_F (UpdateCheckWithServer, AnUnwritableCacheStillGivesTheAnswer)
{
    const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 1.3\n" } } });
    useServer (server);

    // A plain file where the cache folder should be: nothing can be written.
    const auto folder = UpdateCheck::cacheLocation().getParentDirectory();
    // The folder has to go first, as a file cannot take its name while it exists.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    UpdateCheck check;
    runToEnd (check, server);
    EXPECT_TRUE (check.updateAvailable.load());

    // Clears the way again, so that TearDown can write the cache and later tests can use the
    // folder.
    folder.deleteFile();
}

TEST_F (UpdateCheckWithServer, ASlowServerIsGivenUpAtTheDeadlines)
{
    // The product's own: 5 s to connect, 10 s in all.
    EXPECT_EQ (FetchDeadlines {}.connectionMs, 5000);
    EXPECT_EQ (FetchDeadlines {}.totalMs, 10000);

    // The server does answer, late: an answer taken shows a deadline that was not kept. It comes well
    // before the product's own deadlines, which therefore cannot stand in for the short ones.
    constexpr int lateMs = 4000, shortMs = 100, longMs = 60'000;

    struct Case
    {
        const char* what;
        int handshakeDelayMs;
        int answerDelayMs;
        FetchDeadlines deadlines;
    };

    // Each case makes one deadline 100 ms and the other a minute. With the server 4 s late, just
    // the short one can end the wait before the answer arrives.
    const Case cases[] = {
        { "a late handshake: the connection deadline", lateMs, 0, { shortMs, longMs } },
        { "a late answer: the overall deadline", 0, lateMs, { longMs, shortMs } },
    };

    for (const auto& c : cases)
    {
        const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 9.0\n", {}, c.answerDelayMs } } }, c.handshakeDelayMs);
        useServer (server);
        writeStaleCache ("Brannoval Channel Strip 1.0\n");

        UpdateCheck check (c.deadlines);
        // runToEnd does not fit here: while the handshake is held back, the server has no path to
        // record.
        check.start();
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! check.isChecking(); },
                                hangGuardMs))
            << c.what;

        EXPECT_FALSE (check.updateAvailable.load()) << c.what;

        juce::String cached;
        // Giving up counts as a failed fetch, so the old list is stamped anew and the slow server
        // is left alone for a day.
        EXPECT_TRUE (UpdateCheck::readFreshCache (check.cacheFile, cached, UpdateCheck::nowMs())) << c.what;
        EXPECT_EQ (cached, "Brannoval Channel Strip 1.0\n") << c.what;
    }
}

TEST_F (UpdateCheckWithServer, DestroyingTheCheckWhileItWaitsStopsTheThreadInTimeAndWritesNothing)
{
    const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 9.0\n", {}, 60'000 } } });
    useServer (server);
    writeStaleCache ("Brannoval Channel Strip 1.0\n");
    // Includes the stamp, so a mere re-stamping of the old list would be noticed too.
    const auto before = cacheContent();

    auto check = std::make_unique<UpdateCheck>();
    check->start();
    // Once the server has the request, the thread is known to be waiting for the answer when the
    // check is destroyed.
    ASSERT_TRUE (pumpUntil ([&]
                            { return server.requestedPaths().size() == 1; },
                            hangGuardMs));

    // The counter is unsigned, so the difference is right even if it wraps in between.
    const auto stopping = juce::Time::getMillisecondCounter();
    check.reset();
    const auto stopMs = juce::Time::getMillisecondCounter() - stopping;

    // The request is cut short: the server would answer in a minute, and past the destructor's 6 s bound
    // the thread would be killed. A hang guard below that bound, not a speed test.
    EXPECT_LT (stopMs, 5000u);
    // The cache stays stale, so the next check asks again; an interrupted check must not count as
    // a failed one.
    EXPECT_EQ (cacheContent(), before);
}

TEST_F (UpdateCheckWithServer, AnEditorClosedBeforeItsFirstTickAsksNothing)
{
    // Such a build has no check, and the reference taken below would have nothing to refer to.
    if (! builtWithSite)
        GTEST_SKIP() << "built without the update check";

    const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 9.0\n" } } });
    useServer (server);

    struct Case
    {
        const char* what;
        bool freshCache;
    };

    // A fresh cache would be read, a stale one would lead to a request.
    const Case cases[] = { { "stale cache", false }, { "fresh cache", true } };

    for (const auto& c : cases)
    {
        // Stamped now or two days ago, which is fresh or well past the limit.
        UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs() - (c.freshCache ? 0 : 2 * dayMs), "Brannoval Channel Strip 1.3\n");

        DruskStripAudioProcessor processor;
        auto& check = *processor.sharedUpdateCheck->check;
        // Deleted before any message is pumped, so no timer tick can reach the editor.
        delete processor.createEditor();

        // Time in which a tick left over from the closed editor would start the check.
        pumpMessages (300);
        EXPECT_FALSE (check.started.load()) << c.what;
        EXPECT_FALSE (check.updateAvailable.load()) << c.what;
    }

    EXPECT_TRUE (server.requestedPaths().isEmpty());
}

TEST_F (UpdateCheckWithServer, AnEditorStartsTheCheckAtItsFirstTick)
{
    if (! builtWithSite)
        GTEST_SKIP() << "built without the update check";

    const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 1.3\n" } } });
    useServer (server);
    // Stale and empty, so the flag can be set only by the server's answer.
    writeStaleCache ({});

    DruskStripAudioProcessor processor;
    auto& check = *processor.sharedUpdateCheck->check;
    // Declared after the processor and therefore destroyed before it, as an editor must be.
    const std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    // Making the editor is not enough: the start waits for a tick, which needs the message loop.
    EXPECT_FALSE (check.started.load());

    ASSERT_TRUE (pumpUntil ([&]
                            { return check.updateAvailable.load(); },
                            hangGuardMs));
    EXPECT_EQ (server.requestedPaths(), juce::StringArray (versionsPath));
}

TEST_F (UpdateCheckWithServer, TheBuildsVersionIsTheOneComparedAndShown)
{
    const juce::String buildVersion { BRANNOVAL_PROJECT_VERSION };
    auto fields = juce::StringArray::fromTokens (buildVersion, ".", {});
    // Raises the last field by one: 1.2.0 becomes 1.2.1. A 9 becomes 10 without a carry, which is
    // still newer because fields are compared as numbers.
    fields.set (fields.size() - 1, juce::String (fields[fields.size() - 1].getIntValue() + 1));
    const auto nextVersion = fields.joinIntoString (".");

    struct Case
    {
        juce::String listed;
        bool expected;
    };

    // The release that is running is no update to itself; the next one is.
    const Case cases[] = { { buildVersion, false }, { nextVersion, true } };

    for (const auto& c : cases)
    {
        // A fresh cache lets start decide at once, so no server is needed.
        UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs(), product + " " + c.listed + "\n");
        UpdateCheck check;
        check.start();
        EXPECT_EQ (check.updateAvailable.load(), c.expected) << c.listed;
    }

    DruskStripAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    auto* bar = findChild<brannoval::presets::PresetBar> (*editor);
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->versionLine, "Version " + buildVersion + " (QJV00072)");
}

//==============================================================================
TEST_F (UpdateCheckWithServer, ProcessorsShareOneCheckThatOutlivesAllButTheLast)
{
    if (! builtWithSite)
        GTEST_SKIP() << "built without the update check";

    auto first = std::make_unique<DruskStripAudioProcessor>();
    const DruskStripAudioProcessor second;

    ASSERT_NE (first->sharedUpdateCheck->check, nullptr);
    // The same object, not just an equal state.
    EXPECT_EQ (first->sharedUpdateCheck->check.get(), second.sharedUpdateCheck->check.get());

    // Set by hand through the first processor. The second still reads it after the first is gone,
    // so destroying one holder neither ends nor resets the check.
    first->sharedUpdateCheck->check->updateAvailable = true;
    first.reset();
    EXPECT_TRUE (second.sharedUpdateCheck->check->updateAvailable.load());
}

TEST_F (UpdateCheckWithServer, ASecondEditorStartsNothingAndItsNoticeShowsTheAnswer)
{
    if (! builtWithSite)
        GTEST_SKIP() << "built without the update check";

    // The answer is held back for 1.5 s, to keep the check running while the second editor is
    // made.
    const LoopbackServer server (Replies { { versionsPath, { 200, "Brannoval Channel Strip 1.3\n", {}, 1500 } } });
    useServer (server);
    writeStaleCache ({});

    DruskStripAudioProcessor firstProcessor, secondProcessor;
    auto& check = *firstProcessor.sharedUpdateCheck->check;

    const std::unique_ptr<juce::AudioProcessorEditor> firstEditor { firstProcessor.createEditor() };
    // The first editor's tick has started the check once the request arrives; only then is the
    // second editor made.
    ASSERT_TRUE (pumpUntil ([&]
                            { return server.requestedPaths().size() == 1; },
                            hangGuardMs));
    EXPECT_TRUE (check.isChecking());

    const std::unique_ptr<juce::AudioProcessorEditor> secondEditor { secondProcessor.createEditor() };
    std::vector<UpdateNotice*> notices;

    for (auto* editor : { firstEditor.get(), secondEditor.get() })
    {
        // Walks the whole tree and goes on below a match, so a surplus notice would raise the
        // count. The editors are visited in order, which makes notices[0] the first editor's.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* notice = dynamic_cast<UpdateNotice*> (child))
                    notices.push_back (notice);

                collect (*child);
            }
        };
        collect (*editor);
    }

    ASSERT_EQ (notices.size(), 2u);
    EXPECT_EQ (notices[0]->getBounds(), juce::Rectangle<int> (74, 115, 230, 20));
    EXPECT_TRUE (notices[0]->isVisible());

    // The second notice polls from its editor's first tick; it cannot stop before its first poll.
    ASSERT_TRUE (pumpUntil ([&]
                            { return notices[1]->isPolling(); },
                            hangGuardMs));
    ASSERT_TRUE (pumpUntil ([&]
                            { return check.updateAvailable.load(); },
                            hangGuardMs));

    // Polled once a second: both have seen the flag within one poll.
    ASSERT_TRUE (runOneTimerPeriod (noticePollMs));
    // Both notices read the flag of the one shared check, so both stop, although only the first
    // editor started it.
    EXPECT_FALSE (notices[0]->isPolling());
    EXPECT_FALSE (notices[1]->isPolling());
    // Still one after both editors have ticked: the second joined the running check.
    EXPECT_EQ (server.requestedPaths().size(), 1);
}

TEST (UpdateCheckBuild, ProcessorsHoldACheckExactlyWhenTheBuildNamesASite)
{
    const DruskStripAudioProcessor processor;
    // The shared holder exists in either build; without a site just the check inside it is null.
    EXPECT_EQ (processor.sharedUpdateCheck->check != nullptr, builtWithSite);
}

TEST (UpdateCheckBuild, WithoutASiteTheEditorsNoticeNeitherPollsNorShows)
{
    if (builtWithSite)
        GTEST_SKIP() << "built with the update check";

    DruskStripAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    // Lets the editor tick a few times, so that a poll would have begun by now.
    pumpMessages (200);

    auto* notice = findChild<UpdateNotice> (faceplateOf (*editor));
    ASSERT_NE (notice, nullptr);
    EXPECT_FALSE (notice->isPolling());
    EXPECT_FALSE (notice->hitTest (10, 10));
}

//==============================================================================
class UpdateNoticeTest : public testing::Test
{
protected:
    // Declared before the notice, which keeps its address, so that it is also destroyed after it.
    UpdateCheck check;
    UpdateNotice notice { faceplateResources::makeTypeface(), &check };

    // The size the notice has on the faceplate, so its drawing and clicks are tested in the same
    // space.
    void SetUp() override { notice.setBounds (0, 0, 230, 20); }
};

TEST_F (UpdateNoticeTest, StartsTheCheckOnceAndPollsOnceASecondUntilItHasSeenAnUpdate)
{
    notice.startCheck();
    EXPECT_TRUE (check.started.load());
    // Longer than one poll period, so at least one poll has found no update and carried on.
    pumpMessages (1200);
    EXPECT_TRUE (notice.isPolling()) << "nothing seen yet: it keeps looking";

    // Set directly, in place of an answer from the fetch thread.
    check.updateAvailable = true;
    ASSERT_TRUE (runOneTimerPeriod (noticePollMs));
    EXPECT_FALSE (notice.isPolling()) << "seen within one poll";

    // Later calls, one each editor tick, neither restart the poll nor hold it off.
    notice.startCheck();
    EXPECT_FALSE (notice.isPolling());
}

TEST_F (UpdateNoticeTest, WithoutACheckItNeverShowsAndNeverTakesClicks)
{
    UpdateNotice orphan { faceplateResources::makeTypeface(), nullptr };
    orphan.setBounds (0, 0, 230, 20);

    // Must do nothing when there is no check to start.
    orphan.startCheck();
    // Longer than a poll period, so a poll started by mistake would have run.
    pumpMessages (1100);
    EXPECT_FALSE (orphan.isPolling());
    EXPECT_EQ (inkOf (orphan).count, 0);
    EXPECT_FALSE (orphan.hitTest (10, 10));
}

TEST_F (UpdateNoticeTest, DrawsNothingUntilAnUpdateThenTheAmberLineAtTheLeft)
{
    EXPECT_EQ (inkOf (notice).count, 0);

    check.updateAvailable = true;
    // startCheck was not called, so no poll has run: painting itself reads the flag.
    const auto ink = inkOf (notice);

    // The floor rules out a few stray pixels; the checks of colour and extent below need real
    // text.
    ASSERT_GT (ink.count, 100);
    EXPECT_EQ (ink.strongest.getARGB(), 0xffe8a83fu);
    EXPECT_LE (ink.extent.getX(), 2);
    EXPECT_GT (ink.extent.getRight(), 100) << "the whole line, not cut short";
    // Ending short of the right side shows that the line fits the notice's width.
    EXPECT_LT (ink.extent.getRight(), 230);
    EXPECT_NEAR (ink.extent.getCentreY(), 10, 3) << "centred in the 20-unit line";
}

TEST_F (UpdateNoticeTest, TakesClicksOnlyWhileAnUpdateIsShown)
{
    juce::Component faceplate;
    faceplate.setBounds (0, 0, 400, 200);
    faceplate.setVisible (true);
    faceplate.addAndMakeVisible (notice);
    notice.setBounds (74, 115, 230, 20);

    // hitTest takes the notice's own coordinates, getComponentAt those of the faceplate: its point
    // (100, 125) is (26, 10) in the notice, which lies at (74, 115).
    EXPECT_FALSE (notice.hitTest (20, 10));
    EXPECT_EQ (faceplate.getComponentAt (100, 125), &faceplate) << "the click falls through to the faceplate";

    check.updateAvailable = true;
    EXPECT_TRUE (notice.hitTest (20, 10));
    EXPECT_EQ (faceplate.getComponentAt (100, 125), &notice);
    EXPECT_EQ (notice.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (UpdateNoticeTest, AClickOnAShownNoticeOpensTheDownloadPage)
{
    if (! builtWithSite)
        GTEST_SKIP() << "built without a download page";

    // Made before the click, so that the search for xdg-open already finds the recording script.
    const RecordingBrowser browser;
    check.updateAvailable = true;

    click (notice, { 30.0f, 10.0f });
    // The script runs as a process of its own and may write its record after the click has
    // returned, hence the wait.
    EXPECT_EQ (browser.opened (hangGuardMs), check.downloadUrl);
}

TEST_F (UpdateNoticeTest, ADraggedPressOrAHiddenNoticeOpensNothing)
{
    const RecordingBrowser browser;

    // The flag is not set yet, so this click falls on a notice that shows nothing.
    click (notice, { 30.0f, 10.0f });

    check.updateAvailable = true;
    // Now the notice is shown, but the pointer moves 30 units between press and release, which
    // makes it a drag.
    pressAndRelease (notice, { 30.0f, 10.0f }, { 60.0f, 12.0f });

    // Both attempts share one record, so a single look covers them. That nothing opens can be
    // shown only by waiting the full second.
    EXPECT_EQ (browser.opened (1000), "");
}

TEST_F (UpdateNoticeTest, TheLineBrightensWhileThePointerIsOverIt)
{
    tolerateBareXServer();
    check.updateAvailable = true;
    notice.setTopLeftPosition (100, 100);
    ASSERT_TRUE (showOnScreen (notice));
    auto* peer = notice.getPeer();
    ASSERT_NE (peer, nullptr);

    // The pointer really moves on the display, and the window system reports each move to the window.
    ASSERT_TRUE (movePointerTo ({ 130, 110 }));
    // Asserted first, so a pointer that did not arrive is not mistaken for a wrong colour.
    ASSERT_TRUE (notice.isMouseOver (false));
    EXPECT_EQ (inkOf (notice).strongest.getARGB(), 0xffecb965u);

    // Well outside the notice, which ends at x = 330 and y = 120; the line has to return to its
    // resting colour.
    ASSERT_TRUE (movePointerTo ({ 600, 400 }));
    ASSERT_FALSE (notice.isMouseOver (false));
    EXPECT_EQ (inkOf (notice).strongest.getARGB(), 0xffe8a83fu);

    // The notice belongs to the fixture and outlives this body, so its window is closed here.
    notice.removeFromDesktop();
}
