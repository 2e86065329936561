#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** How long a fetch may take: to connect (the name lookup, the connection and the handshake) and in
    all. The product asks with the defaults; tests give shorter ones. */
struct FetchDeadlines
{
    int connectionMs = 5000;
    int totalMs = 10000;
};

/** One secure GET of a small text answer through libcurl, made on the calling thread.
    Only HTTPS is spoken, redirects are followed only to HTTPS and at most three times, the server's
    certificate is verified, the answer is cut at 16 KiB and the exchange ends at its deadlines.
    `cancel` ends it from any thread at once: a name lookup still under way is left to finish on its
    own instead of being waited for. */
class UpdateCheckFetch
{
public:
    static constexpr long maxRedirects = 3;
    static constexpr size_t maxAnswerBytes = 16 * 1024;

    struct Answer
    {
        long status = 0;        // 0 when no answer came
        juce::MemoryBlock body; // at most maxAnswerBytes
        bool cut = false;       // the body went on beyond maxAnswerBytes
    };

    explicit UpdateCheckFetch (FetchDeadlines deadlinesToUse = {});
    ~UpdateCheckFetch();

    /** Blocks until the answer is complete, the request failed or `cancel` was called. */
    Answer get (const juce::String& url, const juce::String& certificateAuthorities);

    /** Any thread; also before `get`, which then returns at once. */
    void cancel();

private:
    const FetchDeadlines deadlines;
    void* multi = nullptr;
    std::atomic<bool> cancelled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheckFetch)
};
