/*
 * Shows and switches which signal the output meter reads, through a caption, the words IN and OUT
 * and a lamp. The processor's atomic source value holds the choice; the lamp's toggle state and
 * the lit word are derived from it. A click goes through toggleSource(), while a change made
 * elsewhere arrives when the editor's tick calls followSource(). Bounds must be set before the
 * lamp has a face, since resized() places it.
 */
#include "editor/MeterSourceButton.h"

#include "editor/GainReductionMeter.h"

#include <cmath>

namespace
{
const juce::Colour printedInk { 0xffe8a83f };
const juce::Colour litWord { 0xfffff3cf };
const juce::String sourceTooltip { "Output meter: OUT (after LEVEL) or IN (after the Input LEVEL)" };

// Distances are in the faceplate's own units, scaled with it. The rows stack without touching:
// caption 0 to 12, words 13 to 29, lamp 36 to 64, inside a height of 76.
constexpr float lampSize = 28.0f;
constexpr float lampTop = 36.0f;
constexpr float wordGap = 5.0f;
constexpr float meterGapHeight = 76.0f;
constexpr float meterGapTop = 52.0f;

juce::Font sourceFont (float pointHeight, float extraKerning)
{
    auto font = lookAndFeelFont().withPointHeight (pointHeight);
    font.setExtraKerningFactor (extraKerning);
    return font;
}

float inkWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

DruskStripAudioProcessorEditor::MeterSourceButton::MeterSourceButton (DruskStripAudioProcessor& processorToControl) :
    processor (processorToControl)
{
    setTitle ("Output meter source");
    setTooltip (sourceTooltip);

    innerButton.light = 1.0f;
    innerButton.lampFace = {};
    innerButton.setTitle ("Output meter shows the input");
    innerButton.setTooltip (sourceTooltip);
    // A click must not flip the lamp by itself: toggleSource() changes the source first and then
    // copies it to the lamp, so the two cannot drift apart.
    innerButton.setClickingTogglesState (false);
    innerButton.onClick = [this]
    { toggleSource(); };
    addAndMakeVisible (innerButton);
    innerButton.setToggleState (showsInput(), juce::dontSendNotification);
    repaint();
}

DruskStripAudioProcessorEditor::MeterSourceButton::~MeterSourceButton() = default;

juce::Rectangle<int> DruskStripAudioProcessorEditor::MeterSourceButton::boundsBetween (const FaceplateLayout::Meter& reductionMeterRecord,
                                                                                       const FaceplateLayout::Meter& outputMeterRecord)
{
    // Edges round outward so that the whole gap is covered: an output meter at y 100.5 gives 152.5
    // to 228.5, which becomes 152 to 229.
    const auto top = outputMeterRecord.rect.getY() + meterGapTop;
    const auto left = static_cast<int> (std::floor (reductionMeterRecord.rect.getRight()));
    const auto right = static_cast<int> (std::ceil (outputMeterRecord.rect.getX()));
    const auto bottom = static_cast<int> (std::ceil (top + meterGapHeight));
    return juce::Rectangle<int>::leftTopRightBottom (left, static_cast<int> (std::floor (top)), right, bottom);
}

bool DruskStripAudioProcessorEditor::MeterSourceButton::showsInput() const noexcept
{
    // Any value other than 1 counts as the output.
    return processor.outputMeterSource.load (std::memory_order_relaxed) == 1;
}

void DruskStripAudioProcessorEditor::MeterSourceButton::toggleSource()
{
    // Only the message thread writes the source, so a load and a store will do.
    processor.outputMeterSource.store (showsInput() ? 0 : 1, std::memory_order_relaxed);
    // Sending a notification here would run onClick and toggle the source straight back.
    innerButton.setToggleState (showsInput(), juce::dontSendNotification);
    repaint();
}

void DruskStripAudioProcessorEditor::MeterSourceButton::followSource()
{
    // The lamp's state doubles as the record of what was last drawn, so an unchanged source costs
    // no repaint.
    if (innerButton.getToggleState() != showsInput())
    {
        innerButton.setToggleState (showsInput(), juce::dontSendNotification);
        repaint();
    }
}

void DruskStripAudioProcessorEditor::MeterSourceButton::resized()
{
    innerButton.setBounds (getLocalBounds());
    innerButton.lampFace = { static_cast<float> (getWidth()) / 2.0f - lampSize / 2.0f, lampTop, lampSize, lampSize };
}

void DruskStripAudioProcessorEditor::MeterSourceButton::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto words = sourceFont (13.0f, 0.12f);
    // Read once, so that exactly one word is lit even if the source changes during the paint.
    const auto input = showsInput();

    const auto inWidth = inkWidth (words, "IN");
    const auto barWidth = inkWidth (words, "|");
    const auto outWidth = inkWidth (words, "OUT");

    g.setColour (printedInk);
    g.setFont (sourceFont (10.0f, 0.16f));
    g.drawText ("METER", juce::Rectangle<float> (0.0f, 0.0f, width, 12.0f), juce::Justification::centred, false);

    // The three words are centred as one group, with room on both sides of the bar.
    g.setFont (words);
    // With widths 14, 3 and 26 the group is 53 wide; in a width of 80 it starts at 13.5 and OUT at
    // 40.5.
    const auto x0 = width / 2.0f - (inWidth + barWidth + outWidth + 2.0f * wordGap) / 2.0f;
    g.drawText ("|", juce::Rectangle<float> (x0 + inWidth + wordGap, 13.0f, barWidth, 16.0f), juce::Justification::centred, false);

    g.setColour (input ? litWord : printedInk);
    g.drawText ("IN", juce::Rectangle<float> (x0, 13.0f, inWidth + 1.0f, 16.0f), juce::Justification::centredLeft, false);

    g.setColour (input ? printedInk : litWord);
    g.drawText ("OUT", juce::Rectangle<float> (x0 + inWidth + barWidth + 2.0f * wordGap, 13.0f, outWidth + 2.0f, 16.0f),
                juce::Justification::centredLeft, false);
}

std::unique_ptr<juce::AccessibilityHandler> DruskStripAudioProcessorEditor::MeterSourceButton::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}
