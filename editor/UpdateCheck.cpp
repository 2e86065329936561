#include "editor/UpdateCheck.h"

#include "state/UntrustedFile.h"
#include "state/UserFolders.h"

#include <limits>

namespace
{
constexpr juce::int64 cacheLifetimeMs = 24 * 60 * 60 * 1000;
constexpr int connectionTimeoutMs = 5000;
constexpr int maxRedirects = 5;
constexpr int stopTimeoutMs = 6000;
constexpr int maxListCharacters = 4096;

// Enough bytes for the list's first characters in any encoding the framework decodes (four bytes a
// character at most, and a byte-order mark), so a server that never ends its body cannot fill memory.
constexpr int maxListBytes = 4 * maxListCharacters + 3;

// Small reads return as soon as a slow server has sent that much, so a stop request is seen promptly.
constexpr int readChunkBytes = 64;

// The leading decimal integer after optional blanks and a sign; 0 without digits. Saturates instead of
// overflowing: the cache file is shared with other processes and may hold anything.
juce::int64 leadingInteger (const juce::String& text)
{
    auto rest = text.trimStart();
    const auto negative = rest.startsWithChar ('-');

    if (negative || rest.startsWithChar ('+'))
        rest = rest.substring (1);

    juce::uint64 magnitude = 0;
    constexpr auto limit = static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max());

    for (auto character = rest.getCharPointer(); juce::CharacterFunctions::isDigit (*character); ++character)
    {
        const auto digit = static_cast<juce::uint64> (*character - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }

    const auto value = static_cast<juce::int64> (magnitude);
    return negative ? -value : value;
}

// A version field's value as its digits without leading zeros; a field without digits is "0".
juce::String fieldDigits (const juce::StringArray& fields, int index)
{
    const auto digits = index < fields.size() ? fields[index].initialSectionContainingOnly ("0123456789") : juce::String();
    const auto significant = digits.trimCharactersAtStart ("0");
    return significant.isEmpty() ? juce::String ("0") : significant;
}

// Compares digit strings of any length: the longer one is larger, equal lengths compare character by character.
int compareFields (const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;

    return a.compare (b);
}
} // namespace

juce::String UpdateCheck::siteUrl { "https://brannoval.com" };

UpdateCheck::UpdateCheck() :
    juce::Thread ("Brannoval update check")
{
}

UpdateCheck::~UpdateCheck()
{
    cancelPendingUpdate();
    signalThreadShouldExit();
    {
        const juce::ScopedLock lock (requestLock);

        if (request != nullptr)
            request->cancel();
    }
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

    // The thread starts from the message loop, not from here: a processor and editor that are built and
    // dropped without a running message loop (the LV2 build's manifest helper) never reach the network.
    triggerAsyncUpdate();
}

void UpdateCheck::handleAsyncUpdate()
{
    startThread (juce::Thread::Priority::background);
}

void UpdateCheck::run()
{
    const auto now = nowMs();
    juce::String text;

    if (! readFreshCache (cacheFile, text, now))
    {
        const auto fetched = fetch();

        if (threadShouldExit())
            return;

        if (fetched.isNotEmpty())
            text = fetched;

        writeCache (cacheFile, now, text);
    }

    updateAvailable.store (listsNewerVersion (text));
}

juce::String UpdateCheck::fetch()
{
    // A plain GET: the parameters stay in the address, no body and no extra headers.
    juce::WebInputStream stream (juce::URL (versionsUrl), false);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);

    if (! track (&stream))
        return {};

    const auto list = readList (stream);
    track (nullptr);
    return list;
}

bool UpdateCheck::track (juce::WebInputStream* stream)
{
    const juce::ScopedLock lock (requestLock);

    if (stream != nullptr && threadShouldExit())
        return false;

    request = stream;
    return true;
}

juce::String UpdateCheck::readList (juce::WebInputStream& stream)
{
    if (! stream.connect (nullptr) || stream.isError() || stream.getStatusCode() != 200)
        return {};

    juce::MemoryOutputStream body;
    char chunk[readChunkBytes];

    while (! threadShouldExit() && body.getDataSize() < static_cast<size_t> (maxListBytes))
    {
        const auto bytesRead = stream.read (chunk, readChunkBytes);

        if (bytesRead <= 0)
            break;

        body.write (chunk, static_cast<size_t> (bytesRead));
    }

    const auto list = body.toString().substring (0, maxListCharacters);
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
    const auto stamp = leadingInteger (lineFeed < 0 ? content : content.substring (0, lineFeed));

    text = lineFeed < 0 ? juce::String() : content.substring (lineFeed + 1);

    // Unsigned, so that a stamp in the future counts as stale.
    return stamp > 0 && static_cast<juce::uint64> (now) - static_cast<juce::uint64> (stamp) < static_cast<juce::uint64> (cacheLifetimeMs);
}

juce::String UpdateCheck::findVersion (const juce::String& text, const juce::String& product)
{
    const auto prefix = product + " ";
    const auto lines = juce::StringArray::fromLines (text);

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();

        if (! trimmed.startsWith (prefix))
            continue;

        const auto version = trimmed.substring (product.length()).trim();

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

    for (int i = 0; i < juce::jmax (fieldsA.size(), fieldsB.size()); ++i)
        if (const auto order = compareFields (fieldDigits (fieldsA, i), fieldDigits (fieldsB, i)); order != 0)
            return order > 0;

    return false;
}

void UpdateCheck::writeCache (const juce::File& file, juce::int64 stampMs, const juce::String& text)
{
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
