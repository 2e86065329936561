// Interposes the allocator and pthread_mutex_lock for this whole test program, and fails when the
// audio thread's processBlock calls either after prepareToPlay.

#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
    // The replacements below forward to these glibc entry points rather than to a dlsym lookup,
    // because dlsym may itself allocate and would re-enter the replacement before it had an
    // answer.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Thread-local, so work that other threads do during a watch is not counted, although the counters
// themselves are shared.
thread_local bool watching = false;
std::atomic<int> allocations { 0 };
std::atomic<int> frees { 0 };
std::atomic<int> locks { 0 };

void noteAllocation() noexcept
{
    if (watching)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

using MutexLock = int (*) (pthread_mutex_t*);

// RTLD_NEXT finds the next definition after this program's own, so forwarding does not recurse.
// The lookup happens on the first call only and may allocate or lock, hence the tests make that
// call before they start a Watch.
MutexLock realMutexLock() noexcept
{
    static const auto real = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return real;
}

/** Counts what the calling thread allocates, frees and locks while it lives. */
struct Watch
{
    Watch() noexcept
    {
        // Counters are cleared before counting starts and keep their values after the Watch ends,
        // so they are read once its scope has closed. Watches must not nest: an inner one would
        // zero the outer one's counts and stop its counting.
        allocations = frees = locks = 0;
        watching = true;
    }

    ~Watch() noexcept { watching = false; }
};
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        // Counts as one allocation even if the block stays in place, and never as a free.
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        // Freeing null does nothing, so it is left out of the count.
        if (watching && pointer != nullptr)
            frees.fetch_add (1, std::memory_order_relaxed);

        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (watching)
            locks.fetch_add (1, std::memory_order_relaxed);

        return realMutexLock() (mutex);
    }
}

void* operator new (size_t size)
{
    // The malloc above does the counting, so one new adds exactly one.
    if (auto* pointer = malloc (size))
        return pointer;

    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void operator delete (void* pointer) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    free (pointer);
}

void operator delete (void* pointer, size_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, size_t) noexcept
{
    free (pointer);
}

namespace
{
using namespace brannoval::test;

// Proves that the hooks fire; without it, the zeros expected in the next test could also come from
// an interposition that never took effect.
TEST (RealTimeSafety, TheInterpositionSeesAllocationsAndLocks)
{
    realMutexLock();
    // Declared outside the watched scope so that only the allocation falls inside it, not the
    // release.
    std::unique_ptr<int> probe;
    pthread_mutex_t mutex;
    pthread_mutex_init (&mutex, nullptr);
    {
        Watch watch;
        probe = std::make_unique<int> (1);
        pthread_mutex_lock (&mutex);
        pthread_mutex_unlock (&mutex);
    }
    pthread_mutex_destroy (&mutex);
    EXPECT_EQ (allocations.load(), 1);
    EXPECT_EQ (locks.load(), 1);
}

TEST (RealTimeSafety, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    realMutexLock();
    ProcessorHarness harness (48000.0, 512);
    auto& processor = harness.processor();

    // Every switchable stage is turned on so that its processing runs under the watch.
    for (auto* id : { "transientOn", "filtersOn", "eqOn", "compressorOn", "tapeOn" })
        harness.set (id, 1.0f);

    for (auto* band : { "low", "lowMid", "highMid", "high" })
    {
        harness.set (juce::String (band) + "Dynamic", 1.0f);
        harness.set (juce::String (band) + "DynamicThreshold", -20.0f);
    }

    harness.set ("punch", 50.0f);
    harness.set ("limit", -3.0f);
    harness.set ("wowFlutter", 80.0f);
    harness.set ("tapeBias", -40.0f);
    harness.set ("width", 140.0f);
    // Preparation may allocate, so it comes before any watch, as do the buffers below.
    harness.prepare();

    const auto input = noise (512, 0.9f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 200; ++block)
    {
        // Parameters move between blocks as a host's automation would.
        const auto phase = static_cast<float> (block % 50) / 50.0f;
        // The phase climbs from 0 to 0.98 over 50 blocks and then jumps back, so highMidGain
        // sweeps from -12 to 11.52 and drops at once to -12. The switches below flip on periods of
        // 20, 30, 40 and 70 blocks, which makes their combinations vary; masterBypass, for
        // instance, is on in blocks 60 to 69 and 130 to 139.
        harness.set ("lowCut", 8.0f * phase);
        harness.set ("highMidGain", -12.0f + 24.0f * phase);
        harness.set ("compressorThreshold", -40.0f * phase);
        harness.set ("compressorMode", block % 20 < 10 ? 0.0f : 1.0f);
        harness.set ("tapeType", 3.0f * phase);
        harness.set ("transientPosition", block % 30 < 15 ? 0.0f : 1.0f);
        harness.set ("eqOn", block % 40 < 30 ? 1.0f : 0.0f);
        harness.set ("masterBypass", block % 70 < 60 ? 0.0f : 1.0f);

        // processBlock works in place, so the input is restored for each block.
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data(), 512);

        {
            // The scope holds processBlock alone, since setting parameters and building assertion
            // messages may allocate.
            Watch watch;
            processor.processBlock (buffer, midi);
        }

        ASSERT_EQ (allocations.load(), 0) << "block " << block;
        ASSERT_EQ (frees.load(), 0) << "block " << block;
        ASSERT_EQ (locks.load(), 0) << "block " << block;
    }
}
} // namespace
