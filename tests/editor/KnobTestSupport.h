#pragma once

#include "editor/FaceplateKnob.h"
#include "editor/PluginEditor.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

/** Mouse wheels as a host delivers them to a knob, and a listener that counts the host's gestures. */
namespace knobTests
{
/** One notch of a mouse wheel, as the X11 window system reports it. */
inline constexpr float linuxWheelNotch = 50.0f / 256.0f;

/** A way to hold Option on Linux. */
struct OptionKeys
{
    const char* name;
    juce::ModifierKeys modifiers;
};

/** Alt, and Ctrl+Shift, which stands in for it where the window manager keeps Alt-clicks and Alt-drags. */
inline const OptionKeys optionKeys[] { { "Alt", juce::ModifierKeys (juce::ModifierKeys::altModifier) },
                                       { "Ctrl+Shift", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier) } };

inline juce::MouseWheelDetails wheelOf (float deltaX, float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

/** Counts the change gestures the host is told about, and keeps what the host hears in order:
    "begin ID", "ID = normalised value" with three decimals, "end ID". */
struct GestureCounter : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float newValue) override
    {
        events.add (idOf (p, index) + " = " + juce::String (newValue, 3));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        ++begins;
        events.add ("begin " + idOf (p, index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        ++ends;
        events.add ("end " + idOf (p, index));
    }

    void clear()
    {
        begins = ends = 0;
        events.clear();
    }

    static juce::String idOf (juce::AudioProcessor* p, int index)
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index]))
            return withId->paramID;

        return juce::String (index);
    }

    int begins = 0;
    int ends = 0;
    juce::StringArray events;
};

/** A real processor with its editor open, and access to the knobs on its faceplate. */
class EditorWithKnobs : public testing::Test
{
protected:
    void SetUp() override { processor.addListener (&gestures); }
    void TearDown() override { processor.removeListener (&gestures); }

    juce::Component& faceplate() { return guiTests::faceplateOf (*editor); }

    FaceplateKnob& knob (const juce::String& param)
    {
        for (auto* child : faceplate().getChildren())
            if (auto* found = dynamic_cast<FaceplateKnob*> (child); found != nullptr && found->getName() == param)
                return *found;

        throw std::runtime_error ("no knob for " + param.toStdString());
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

    float normalised (const juce::String& id) { return parameter (id).getValue(); }

    float value (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    void setNormalised (const juce::String& id, float v)
    {
        parameter (id).setValueNotifyingHost (v);
        gestures.clear();
    }

    /** The cap's centre in the knob's own coordinates. */
    static juce::Point<float> capCentre (FaceplateKnob& k) { return k.layoutKnob.centre - k.getPosition().toFloat(); }

    /** A layout point in the knob's own coordinates. */
    static juce::Point<float> local (FaceplateKnob& k, juce::Point<float> layoutPoint) { return layoutPoint - k.getPosition().toFloat(); }

    /** Presses the cap, moves by the given steps of (right, up) units, and releases. */
    static void drag (FaceplateKnob& k, const std::vector<juce::Point<float>>& rightUpSteps, juce::ModifierKeys mods = {})
    {
        const auto buttons = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        const auto press = capCentre (k);
        auto position = press;
        k.mouseDown (guiTests::mouseAt (k, press, buttons));

        // As a host delivers them: every event keeps the press point and knows the pointer has moved.
        for (const auto& step : rightUpSteps)
        {
            position += { step.x, -step.y };
            k.mouseDrag (guiTests::mouseEvent (k, position, press, true, buttons));
        }

        k.mouseUp (guiTests::mouseEvent (k, position, press, position != press, mods));
    }

    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    GestureCounter gestures;
};
} // namespace knobTests
