#include "editor/GainReductionMeter.h"
#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "editor/WindowSize.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScreenModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
constexpr int framePeriodMs = 16;
constexpr float layoutWidth = 1600.0f;
constexpr float designHeight = 720.0f + static_cast<float> (DruskStripAudioProcessorEditor::presetBarHeight);

/** The box around the pixels where two images of the same size differ by more than `tolerance` in
    any channel; empty when they agree. Gradients drawn under different clips may round a level or
    two apart; whatever was left standing differs by far more. */
juce::Rectangle<int> differingArea (const juce::Image& shown, const juce::Image& fresh, int tolerance)
{
    const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (fresh, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> differing;

    for (int y = 0; y < shown.getHeight(); ++y)
    {
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            const auto apart = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()));

            if (apart > tolerance)
                differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : differing.getUnion ({ x, y, 1, 1 });
        }
    }

    return differing;
}

/** The strip editor at 125 % on a model screen that repaints only what the editor asks for, a frame
    at a time, while its timers run. */
class ScreenRepaint : public testing::Test
{
protected:
    ScreenRepaint()
    {
        // The editor starts no update check of its own here.
        processor.sharedUpdateCheck->check.reset();
        editor.reset (processor.createEditor());
        brannoval::window::applySize (*editor, layoutWidth, brannoval::window::aspectRatio (layoutWidth, designHeight), 125);
        screen = std::make_unique<ScreenModel> (*editor);
    }

    ~ScreenRepaint() override
    {
        screen.reset();
    }

    /** Lets the editor's timers run for `ms` milliseconds, painting what they ask for every frame. */
    void run (int ms)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += framePeriodMs)
        {
            guiTests::pumpMessages (framePeriodMs);
            screen->paintRequested();
        }
    }

    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<ScreenModel> screen;
};

void setParameter (DruskStripAudioProcessor& processor, const char* id, float normalised)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
}

struct Step
{
    const char* what;
    std::function<void (DruskStripAudioProcessor&)> change;
    int runMs;
};
} // namespace

TEST_F (ScreenRepaint, WhatTheEditorRepaintsMatchesAFreshPaintAfterEveryChange)
{
    const std::vector<Step> steps {
        { "needles rise", [] (auto& p)
          { p.compressorGainReduction = 10.0f; p.limiterGainReduction = 4.0f; p.outputPeak = 0.5f; },
          700 },
        { "needles fall back", [] (auto& p)
          { p.compressorGainReduction = 0.0f; p.limiterGainReduction = 0.0f; p.outputPeak = 0.0f; },
          3000 },
        { "output meter in VU on the input", [] (auto& p)
          { p.outputMeterMode = 0; p.outputMeterSource = 1; p.inputRms = 0.2f; },
          800 },
        { "compressor ring rises", [] (auto& p)
          { setParameter (p, "compressorOn", 1.0f); p.compressorGainReduction = 6.0f; },
          500 },
        { "compressor ring comes to rest", [] (auto& p)
          { p.compressorGainReduction = 0.0f; },
          2500 },
        { "limit ring rises", [] (auto& p)
          { setParameter (p, "limit", 0.9f); p.limiterGainReduction = 3.0f; },
          500 },
        { "limit ring comes to rest", [] (auto& p)
          { p.limiterGainReduction = 0.0f; },
          2500 },
        { "a reduction that is not a number", [] (auto& p)
          { p.compressorGainReduction = std::numeric_limits<float>::quiet_NaN(); },
          500 },
        { "a lamp turns on", [] (auto& p)
          { setParameter (p, "eqOn", 1.0f); },
          200 },
        { "a lamp turns off", [] (auto& p)
          { setParameter (p, "eqOn", 0.0f); },
          200 },
        { "a lever moves", [] (auto& p)
          { setParameter (p, "compressorMode", 1.0f); },
          300 },
        { "a knob turns", [] (auto& p)
          { setParameter (p, "inputGain", 0.8f); },
          200 },
        { "the panel goes dark", [] (auto& p)
          { setParameter (p, "masterBypass", 1.0f); p.compressorGainReduction = 5.0f; },
          1000 },
        { "the panel lights up", [] (auto& p)
          { setParameter (p, "masterBypass", 0.0f); },
          1000 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change (processor);
        run (step.runMs);
        const auto stale = differingArea (screen->screen(), screen->freshPaint(), 4);
        EXPECT_TRUE (stale.isEmpty()) << "stale pixels in " << stale.toString();
    }
}

namespace
{
/** Every ring around a knob shown, with an arc: the compressor's, the limit's and the four dynamic bands'. */
void showEveryRing (DruskStripAudioProcessor& processor)
{
    setParameter (processor, "compressorOn", 1.0f);
    setParameter (processor, "limit", 0.75f);

    for (const auto* band : { "lowDynamic", "lowMidDynamic", "highMidDynamic", "highDynamic" })
        setParameter (processor, band, 1.0f);

    processor.compressorGainReduction = 8.0f;
    processor.limiterGainReduction = 3.0f;

    for (auto& gain : processor.dynamicBandGain)
        gain = -6.0f;
}
} // namespace

TEST_F (ScreenRepaint, AWindowShowsWhatADirectPaintDraws)
{
    // A second editor that no window shows paints every layer directly, with nothing kept as an image.
    DruskStripAudioProcessor offScreenProcessor;
    offScreenProcessor.sharedUpdateCheck->check.reset();
    std::unique_ptr<juce::AudioProcessorEditor> offScreen { offScreenProcessor.createEditor() };
    brannoval::window::applySize (*offScreen, layoutWidth, brannoval::window::aspectRatio (layoutWidth, designHeight), 125);
    ASSERT_EQ (offScreen->getBounds(), editor->getBounds());

    const auto differing = [&]
    {
        const auto direct = offScreen->createComponentSnapshot (offScreen->getLocalBounds(), true, 1.0f);
        return differingArea (screen->freshPaint(), direct.convertedToFormat (juce::Image::RGB), 4);
    };

    {
        SCOPED_TRACE ("as opened");
        EXPECT_TRUE (differing().isEmpty()) << "differs in " << differing().toString();
    }

    const auto asOpened = screen->freshPaint();
    showEveryRing (processor);
    showEveryRing (offScreenProcessor);

    // An editor that no window shows stops its timers, so both are ticked by hand until everything
    // they show has come to rest, where the ticks the shown editor's own timers add move nothing.
    for (auto* strip : { editor.get(), offScreen.get() })
    {
        auto& typed = dynamic_cast<DruskStripAudioProcessorEditor&> (*strip);
        const auto meters = guiTests::childrenOfType<GainReductionMeter> (guiTests::faceplateOf (typed));
        ASSERT_EQ (meters.size(), 2u);

        for (int tick = 0; tick < 1000; ++tick)
        {
            typed.timerCallback();

            for (auto* meter : meters)
                meter->tick (0.016);
        }
    }

    // Long enough, too, for both preset bars to have looked at their presets, which they do every 200 ms.
    run (300);

    {
        SCOPED_TRACE ("every ring shown");
        const auto rings = differingArea (asOpened, screen->freshPaint(), 4);
        EXPECT_GT (rings.getWidth(), editor->getWidth() / 2) << "the rings and needles show, across the panel: " << rings.toString();
        EXPECT_TRUE (differing().isEmpty()) << "differs in " << differing().toString();
    }
}
