/*
 * Decides whether a newer release is listed and publishes the answer in the atomic
 * updateAvailable. A call to start() settles it at once from a fresh cache; otherwise a background
 * thread goes through run(), which fetches the list, stores it with a time stamp and compares.
 * Fetched bytes must be well-formed UTF-8 and name the product before they count as a list. Both
 * routes end in listsNewerVersion, so a list without the product means no update.
 */
#include "editor/UpdateCheck.h"

#include "state/LeadingInteger.h"
#include "state/StrictUtf8.h"
#include "state/UntrustedFile.h"
#include "state/UserFolders.h"

#include <limits>
#include <string_view>

namespace
{
// The product is computed in int: 86,400,000 fits, but a lifetime of 25 days or more would
// overflow without a 64-bit factor.
constexpr juce::int64 cacheLifetimeMs = 24 * 60 * 60 * 1000;
constexpr int stopTimeoutMs = 6000;
constexpr int maxListCharacters = 4096;

// The size of a body cut at the answer's limit without the character that the cut may have split.
size_t completeCharactersSize (const juce::MemoryBlock& body)
{
    const auto* bytes = static_cast<const juce::uint8*> (body.getData());
    const auto size = body.getSize();
    auto start = size;

    // Walks back over at most three continuation bytes (10xxxxxx), the most that can follow a lead
    // byte.
    while (start > 0 && size - start < 3 && (bytes[start - 1] & 0xc0) == 0x80)
        --start;

    if (start-- == 0)
        return size;

    const auto lead = bytes[start];
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3
                                         : lead >= 0xc0   ? 2
                                                          : 1;
    // For a 10-byte body ending in e2 82, start is 8 and the length 3; 8 + 3 > 10, so the split
    // character is dropped and 8 returned.
    return start + length > size ? start : size;
}

// The answer's text, or an empty string when it is not well-formed UTF-8.
juce::String decodeAnswer (const UpdateCheckFetch::Answer& answer)
{
    const auto size = answer.cut ? completeCharactersSize (answer.body) : answer.body.getSize();

    if (! brannoval::state::isStrictUtf8 (answer.body.getData(), size))
        return {};

    return juce::String::createStringFromData (answer.body.getData(), static_cast<int> (size));
}

// A version field's value as its digits without leading zeros; a field without digits is "0".
juce::String fieldDigits (const juce::StringArray& fields, int index)
{
    // Digits end at the first other character, so "12b3" gives "12"; a missing field gives "0",
    // which makes 1.2 equal to 1.2.0.
    const auto digits = index < fields.size() ? fields[index].initialSectionContainingOnly ("0123456789") : juce::String();
    const auto significant = digits.trimCharactersAtStart ("0");
    return significant.isEmpty() ? juce::String ("0") : significant;
}

// Compares digit strings of any length: the longer one is larger, equal lengths compare character by character.
int compareFields (const juce::String& a, const juce::String& b)
{
    // Length decides only because fieldDigits has stripped leading zeros. Without a conversion to
    // integers, a huge field cannot overflow.
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;

    return a.compare (b);
}
} // namespace

// Each object builds its URLs from this when constructed, so a later change does not reach
// existing checks.
juce::String UpdateCheck::siteUrl { BRANNOVAL_UPDATE_SITE };
juce::String UpdateCheck::certificateAuthorities;

std::unique_ptr<UpdateCheck> UpdateCheck::createIfBuilt()
{
    if constexpr (std::string_view (BRANNOVAL_UPDATE_SITE).empty())
        return nullptr;
    else
        return std::make_unique<UpdateCheck>();
}

UpdateCheck::UpdateCheck (FetchDeadlines fetchDeadlines) :
    juce::Thread ("Brannoval update check"), request (fetchDeadlines)
{
}

UpdateCheck::~UpdateCheck()
{
    // The order matters: the exit flag is set first, then cancel wakes a waiting poll, and
    // stopThread waits for run() to leave before the members it uses are destroyed.
    signalThreadShouldExit();
    request.cancel();
    stopThread (stopTimeoutMs);
}

void UpdateCheck::start()
{
    if (started.exchange (true))
        return;

    juce::String cachedText;

    if (readFreshCache (cacheFile, cachedText, nowMs()))
    {
        updateAvailable.store (listsNewerVersion (cachedText));
        return;
    }

    startThread (juce::Thread::Priority::background);
}

void UpdateCheck::run()
{
    const auto now = nowMs();
    juce::String text;

    // The cache may have been rewritten since start() looked. When it is still stale, text keeps
    // the old list as the fallback for a failed fetch.
    if (! readFreshCache (cacheFile, text, now))
    {
        const auto fetched = fetch();

        // Leaving before the write keeps a cancelled fetch from being stamped as today's attempt.
        if (threadShouldExit())
            return;

        if (fetched.isNotEmpty())
            text = fetched;

        // A failed fetch is stamped too, with the old list, so the next request waits until the
        // stamp expires.
        writeCache (cacheFile, now, text);
    }

    updateAvailable.store (listsNewerVersion (text));
}

juce::String UpdateCheck::fetch()
{
    const auto answer = request.get (versionsUrl, certificateAuthorities);

    if (answer.status != 200)
        return {};

    // The product is looked up in the shortened text, so an entry beyond 4096 characters counts as
    // absent and the list is rejected.
    const auto list = decodeAnswer (answer).substring (0, maxListCharacters);
    return findVersion (list, productName).isNotEmpty() ? list : juce::String();
}

bool UpdateCheck::listsNewerVersion (const juce::String& text) const
{
    return isNewer (findVersion (text, productName), productVersion);
}

bool UpdateCheck::readFreshCache (const juce::File& file, juce::String& text, juce::int64 now)
{
    // A stamp line and the cached list take a few kilobytes; anything far larger is not a cache.
    constexpr size_t maxCacheBytes = 64 * 1024;
    const auto content = brannoval::state::readUntrustedText (file, maxCacheBytes).value_or (juce::String());
    const auto lineFeed = content.indexOfChar ('\n');
    // Without a line feed the whole content is read as the stamp, and the list comes back empty.
    const auto stamp = brannoval::state::leadingInteger (lineFeed < 0 ? content : content.substring (0, lineFeed));

    text = lineFeed < 0 ? juce::String() : content.substring (lineFeed + 1);

    // Unsigned, so that a stamp in the future counts as stale.
    return stamp > 0 && static_cast<juce::uint64> (now) - static_cast<juce::uint64> (stamp) < static_cast<juce::uint64> (cacheLifetimeMs);
}

juce::String UpdateCheck::findVersion (const juce::String& text, const juce::String& product)
{
    // The space keeps a longer name that starts with the same words from matching.
    const auto prefix = product + " ";
    const auto lines = juce::StringArray::fromLines (text);

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();

        if (! trimmed.startsWith (prefix))
            continue;

        const auto version = trimmed.substring (product.length()).trim();

        // An entry such as "1.2 beta" or one of dots alone is passed over, and the search goes on
        // to later lines.
        if (version.containsOnly ("0123456789.") && version.containsAnyOf ("0123456789"))
            return version;
    }

    return {};
}

bool UpdateCheck::isNewer (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;

    const auto fieldsA = juce::StringArray::fromTokens (a, ".", {});
    const auto fieldsB = juce::StringArray::fromTokens (b, ".", {});

    // The first differing field decides: for 1.10 against 1.9 the ones tie, then "10" is longer
    // than "9", so the result is true.
    for (int i = 0; i < juce::jmax (fieldsA.size(), fieldsB.size()); ++i)
        if (const auto order = compareFields (fieldDigits (fieldsA, i), fieldDigits (fieldsB, i)); order != 0)
            return order > 0;

    return false;
}

void UpdateCheck::writeCache (const juce::File& file, juce::int64 stampMs, const juce::String& text)
{
    // Written without a byte order mark or line-ending conversion, so the file starts with the
    // stamp's digits and readFreshCache finds the same line feed.
    if (file.getParentDirectory().createDirectory().wasOk())
        file.replaceWithText (juce::String (stampMs) + "\n" + text, false, false, nullptr);
}

juce::File UpdateCheck::cacheLocation()
{
    return brannoval::userFolders::updateCheckCache().getChildFile ("update-check.txt");
}

juce::int64 UpdateCheck::nowMs()
{
    return juce::Time::currentTimeMillis();
}
