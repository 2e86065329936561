#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A painting kept as an image on the device pixels it is shown on, so that a repaint copies pixels
    instead of drawing again. It is made again only when the component's size or scale changes. */
class PixelCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** `opaque` says the painting covers every pixel of the component, so the image needs no alpha. */
    explicit PixelCache (bool opaque);

    /** Draws what `painter` paints over the whole of `component`, in its own coordinates, through the image. */
    void draw (juce::Graphics& g, const juce::Component& component, const Painter& painter);

private:
    static juce::AffineTransform deviceTransform (juce::Graphics& g, const juce::Component& component);

    const bool opaque;
    juce::Image image;
    juce::AffineTransform imageTransform;
};
