// The editor's cost on the message thread at the 125 % size: its timers, its repaint decisions and
// the painting of the areas it asks for, into one persistent image at most once a frame, as a window
// system would. Reported per second of editor time: the message thread's CPU time in percent of one
// core and how often that thread woke up. Run it under a virtual display (xvfb-run).

#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "editor/WindowSize.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/ScreenModel.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int measuredMs = 2000;
constexpr int settleMs = 1000;
constexpr int framePeriodMs = 16;

struct ThreadUsage
{
    double cpuSeconds = 0.0;
    long wakeUps = 0;
};

ThreadUsage messageThreadUsage()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    const auto seconds = [] (timeval t)
    { return static_cast<double> (t.tv_sec) + 1.0e-6 * static_cast<double> (t.tv_usec); };
    // A thread that sleeps and is woken gives the processor up voluntarily once per wake-up.
    return { seconds (usage.ru_utime) + seconds (usage.ru_stime), usage.ru_nvcsw };
}

/** Paints what the editor asked for once a frame while it asks for anything, like a window's vertical blank. */
class FramePainter : private juce::Timer
{
public:
    explicit FramePainter (ScreenModel& screenToPaint) :
        screen (screenToPaint)
    {
    }

    void requested()
    {
        if (! isTimerRunning())
            startTimer (framePeriodMs);
    }

    juce::int64 paintedPixels = 0;

private:
    void timerCallback() override
    {
        stopTimer();
        paintedPixels += screen.paintRequested();
    }

    ScreenModel& screen;
};

/** Publishes moving reductions and levels from a thread of its own, as playing audio does. */
class MovingMeters
{
public:
    explicit MovingMeters (DruskStripAudioProcessor& processorToFeed) :
        processor (processorToFeed),
        feeder ([this]
                { feed(); })
    {
    }

    ~MovingMeters()
    {
        running = false;
        feeder.join();
    }

private:
    void feed()
    {
        for (double t = 0.0; running; t += 0.01)
        {
            const auto wave = [t] (double hz, double phase)
            { return static_cast<float> (0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * t + phase)); };
            processor.compressorGainReduction.store (12.0f * wave (0.7, 0.0));
            processor.limiterGainReduction.store (6.0f * wave (1.3, 1.0));
            processor.outputPeak.store (0.9f * wave (2.1, 2.0));
            processor.inputPeak.store (0.8f * wave (1.7, 0.5));
            processor.outputRms.store (0.3f * wave (0.9, 1.5));
            processor.inputRms.store (0.25f * wave (1.1, 0.3));

            for (size_t band = 0; band < processor.dynamicBandGain.size(); ++band)
                processor.dynamicBandGain[band].store (-8.0f * wave (0.5 + 0.3 * static_cast<double> (band), 0.0));
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    DruskStripAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread feeder;
};

/** Turns the message loop for `ms` milliseconds; a thread of its own ends it, so the loop itself never polls. */
void runMessageLoop (int ms)
{
    std::atomic<bool> finished { false };
    std::thread alarm ([ms, &finished]
                       {
                           std::this_thread::sleep_for (std::chrono::milliseconds (ms));
                           juce::MessageManager::callAsync ([&finished] { finished = true; }); });

    while (! finished)
        juce::dispatchNextMessageOnSystemQueue (false);

    alarm.join();
}

enum class Scene
{
    idle,
    moving,
    movingBypassed
};

void editorOnScreen (benchmark::State& state, Scene scene)
{
    juce::ScopedJuceInitialiser_GUI juceRunning;
    DruskStripAudioProcessor processor;
    // The benchmark never goes on line: the editor gets no update check to start.
    processor.sharedUpdateCheck->check.reset();

    // Every ring on: the compressor's (on by default), the limit's below its top and the four
    // dynamic bands'. The output meter reads dBFS, its default.
    const auto set = [&processor] (const juce::String& id, float normalised)
    { processor.apvts.getParameter (id)->setValueNotifyingHost (normalised); };

    if (scene != Scene::idle)
    {
        set ("limit", 0.75f);

        for (const auto* band : { "low", "lowMid", "highMid", "high" })
            set (juce::String (band) + "Dynamic", 1.0f);
    }

    if (scene == Scene::movingBypassed)
        set ("masterBypass", 1.0f);

    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
    constexpr float layoutWidth = 1600.0f;
    brannoval::window::applySize (*editor, layoutWidth,
                                  brannoval::window::aspectRatio (layoutWidth, 720.0f + static_cast<float> (DruskStripAudioProcessorEditor::presetBarHeight)),
                                  125);

    ScreenModel screen (*editor);
    FramePainter frames (screen);
    screen.onRequest = [&frames]
    { frames.requested(); };

    std::unique_ptr<MovingMeters> meters;

    if (scene != Scene::idle)
        meters = std::make_unique<MovingMeters> (processor);

    runMessageLoop (settleMs);

    double cpuPercent = 0.0, wakeUpsPerSecond = 0.0, pixelsPerSecond = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        frames.paintedPixels = 0;
        const auto before = messageThreadUsage();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (measuredMs);
        const auto wallSeconds = 0.001 * (juce::Time::getMillisecondCounterHiRes() - start);
        const auto after = messageThreadUsage();

        state.SetIterationTime (wallSeconds);
        cpuPercent += 100.0 * (after.cpuSeconds - before.cpuSeconds) / wallSeconds;
        wakeUpsPerSecond += static_cast<double> (after.wakeUps - before.wakeUps) / wallSeconds;
        pixelsPerSecond += static_cast<double> (frames.paintedPixels) / wallSeconds;
        ++runs;
    }

    meters.reset();
    state.counters["cpuPercentOfCore"] = cpuPercent / runs;
    state.counters["wakeUpsPerSecond"] = wakeUpsPerSecond / runs;
    state.counters["paintedPixelsPerSecond"] = pixelsPerSecond / runs;
}

void idle (benchmark::State& state) { editorOnScreen (state, Scene::idle); }
void metersAndRingsMoving (benchmark::State& state) { editorOnScreen (state, Scene::moving); }
void metersAndRingsMovingBypassed (benchmark::State& state) { editorOnScreen (state, Scene::movingBypassed); }
} // namespace

BENCHMARK (idle)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (metersAndRingsMoving)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (metersAndRingsMovingBypassed)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
