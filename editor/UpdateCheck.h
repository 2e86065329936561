#pragma once

#include "editor/UpdateCheckFetch.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** Finds out, at most once per process and at most once a day, whether the maker's site lists a newer
    version of the product than the one running. Every failure is silent: the answer is then "no". */
class UpdateCheck : private juce::Thread
{
public:
    /** The maker's website, as the build names it: secure, without a trailing slash. */
    static juce::String siteUrl;

    /** A PEM file of the certificate authorities to trust instead of the system's; empty for the system's. */
    static juce::String certificateAuthorities;

    /** The check of the process, or none when the build names no site to ask. */
    static std::unique_ptr<UpdateCheck> createIfBuilt();

    /** The product's check asks with the default deadlines. */
    explicit UpdateCheck (FetchDeadlines fetchDeadlines = {});
    ~UpdateCheck() override;

    /** Message thread. Decides at once from a fresh cache; otherwise starts the fetch on its own thread.
        Does nothing after the first call in this object's life. */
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
    const juce::String productVersion { JucePlugin_VersionString };
    const juce::String versionsUrl { siteUrl + "/downloads/versions.txt" };
    const juce::String downloadUrl { siteUrl + "/download/" + productId + "/" };
    const juce::File cacheFile { cacheLocation() };

    std::atomic<bool> started { false };
    std::atomic<bool> updateAvailable { false };

private:
    void run() override;

    /** The versions list if the site answered with one that names this product, else an empty string. */
    juce::String fetch();
    bool listsNewerVersion (const juce::String& text) const;

    UpdateCheckFetch request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};

/** The one update check of the process, shared by every processor: the first creates it, the last
    share destroys it. */
struct SharedUpdateCheck
{
    std::unique_ptr<UpdateCheck> check = UpdateCheck::createIfBuilt();
};
