#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** A painting kept as an image on the device pixels of the window it is shown in, so that a repaint
    copies pixels instead of drawing again. It is made again when the component's size or scale, or
    the look its owner names, changes. Paints that do not go to a window (snapshots) draw directly. */
class PixelCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;
    /** The values a painting depends on besides the component's size, compared exactly. */
    using Look = std::array<float, 4>;

    /** `opaque` says the painting covers every pixel of the component, so the image needs no alpha. */
    explicit PixelCache (bool opaque = false);

    /** Draws what `painter` paints over the whole of `component`, in its own coordinates, through the
        image; `look` names everything the painting depends on besides the component's size. */
    void draw (juce::Graphics& g, const juce::Component& component, const Look& look, const Painter& painter);

    /** The same for a painting that stays inside `area` of the component. */
    void draw (juce::Graphics& g, const juce::Component& component, juce::Rectangle<int> area, const Look& look, const Painter& painter);

private:
    static juce::AffineTransform deviceTransform (juce::Graphics& g, const juce::Component& component);

    bool opaque;
    juce::Image image;
    juce::AffineTransform imageTransform;
    Look imageLook {};
};
