#include "editor/UpdateCheck.h"
#include "engine/processor/PluginProcessor.h"

#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

namespace
{
constexpr juce::int64 dayMs = 24 * 60 * 60 * 1000;

/** A name server on 127.0.0.1 that takes every query and never answers. */
class SilentNameServer : private juce::Thread
{
public:
    SilentNameServer() :
        juce::Thread ("silent name server")
    {
        listening = socket.bindToPort (53, "127.0.0.1");
        startThread();
    }

    ~SilentNameServer() override
    {
        signalThreadShouldExit();
        stopThread (2000);
    }

    bool isListening() const { return listening; }
    int queries() const { return received.load(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (socket.waitUntilReady (true, 50) != 1)
                continue;

            char query[512];
            juce::String sender;
            int senderPort = 0;

            if (socket.read (query, sizeof (query), false, sender, senderPort) > 0)
                ++received;
        }
    }

    juce::DatagramSocket socket;
    bool listening = false;
    std::atomic<int> received { 0 };
};

// The only name server this process may ask is the silent one: anything else could reach a real network.
bool nameServerIsTheLoopbackStub()
{
    return juce::File ("/etc/resolv.conf").loadFileAsString().trim() == "nameserver 127.0.0.1";
}
} // namespace

TEST (ClosingWhileANameLookupHangs, TheLastInstanceClosesAtOnce)
{
    ASSERT_TRUE (nameServerIsTheLoopbackStub()) << "run this program through run-with-hung-name-server.sh";

    const SilentNameServer nameServer;
    ASSERT_TRUE (nameServer.isListening());

    UpdateCheck::siteUrl = "https://versions.brannoval.test";
    UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs() - 2 * dayMs, {});

    auto processor = std::make_unique<DruskStripAudioProcessor>();
    auto* check = processor->sharedUpdateCheck->check.get();

    if (check == nullptr)
        GTEST_SKIP() << "built without the update check";

    check->start();
    ASSERT_TRUE (guiTests::pumpUntil ([&]
                                      { return nameServer.queries() > 0; },
                                      30'000))
        << "the check never asked for the name";

    const auto closing = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto closeMs = juce::Time::getMillisecondCounterHiRes() - closing;

    // A hang guard: the close takes milliseconds, half a second on a machine loaded far beyond its
    // cores; waiting for the lookup would take the resolver's five seconds, or the thread's six-second
    // stop.
    std::cout << "Closing the last instance took " << closeMs << " ms" << std::endl;
    EXPECT_LT (closeMs, 3000.0);
}
