#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

/** Finds out, at most once per process and at most once a day, whether the maker's site lists a newer
    version of the product than the one running. Every failure is silent: the answer is then "no". */
class UpdateCheck : private juce::Thread,
                    private juce::AsyncUpdater
{
public:
    /** The maker's website: secure, without a trailing slash. */
    static juce::String siteUrl;

    UpdateCheck();
    ~UpdateCheck() override;

    /** Message thread. Decides at once from a fresh cache; otherwise the fetch starts on its own thread
        as soon as the message loop runs. Does nothing after the first call in this object's life. */
    void start();

    /** Reads the cache file, hands back its text (fresh or not) and says whether it is fresh at `nowMs`. */
    static bool readFreshCache (const juce::File& file, juce::String& text, juce::int64 nowMs);

    /** The version that `text` lists for `product` ("<product> <digits and dots>"), or an empty string. */
    static juce::String findVersion (const juce::String& text, const juce::String& product);

    /** Whether dotted version `a` is greater than `b`; missing fields count as 0. */
    static bool isNewer (const juce::String& a, const juce::String& b);

    /** Replaces the cache with a stamp and a versions list, creating its folder; failures are ignored. */
    static void writeCache (const juce::File& file, juce::int64 stampMs, const juce::String& text);

    /** Where the cache lives for this user: update-check.txt in the maker's cache folder. */
    static juce::File cacheLocation();

    /** Wall-clock milliseconds since 1970. */
    static juce::int64 nowMs();

    /** Whether the fetch thread is running. */
    bool isChecking() const { return isThreadRunning(); }

    const juce::String productId { "channel-strip" };
    const juce::String productName { "Brannoval Channel Strip" };
    const juce::String productVersion { "1.2.0" };
    const juce::String versionsUrl { siteUrl + "/downloads/versions.txt" };
    const juce::String downloadUrl { siteUrl + "/download/" + productId + "/" };
    const juce::File cacheFile { cacheLocation() };

    std::atomic<bool> started { false };
    std::atomic<bool> updateAvailable { false };

private:
    void run() override;
    void handleAsyncUpdate() override;

    /** The versions list if the site answered with one that names this product, else an empty string. */
    juce::String fetch();
    juce::String readList (juce::WebInputStream& stream);
    bool track (juce::WebInputStream* stream);
    bool listsNewerVersion (const juce::String& text) const;

    // The request under way, so that the destructor can cut it short: the framework's Linux transport
    // never asks a plain GET's progress callback whether to go on.
    juce::CriticalSection requestLock;
    juce::WebInputStream* request = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};

/** The one update check of the process, shared by every processor: the first creates it, the last
    share destroys it. */
struct SharedUpdateCheck
{
    std::unique_ptr<UpdateCheck> check = std::make_unique<UpdateCheck>();
};
