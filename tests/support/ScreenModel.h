#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A screen without a window system for one component. The component's repaint requests are
    collected, and painting them updates one persistent image, the way a real screen keeps whatever
    nobody repainted. Comparing that image with a fresh paint of the whole component finds areas the
    component changed but never asked to repaint. Its frames come 60 times a second, as a display's do. */
class ScreenModel
{
public:
    /** Puts `content`, at its current size, on the model screen and paints it once whole. */
    explicit ScreenModel (juce::Component& content);
    ~ScreenModel();

    /** Paints only the areas asked for since the last paint; returns how many pixels that covered. */
    juce::int64 paintRequested();

    /** The areas asked for since the last paint, in the content's coordinates. */
    const juce::RectangleList<int>& requestedAreas() const;

    /** The persistent image: what the screen shows now. */
    const juce::Image& screen() const noexcept { return shown; }

    /** What a paint of the whole component shows now, in a new image. */
    juce::Image freshPaint();

    /** Stops the screen's own frames: from then on only `showFrame` brings one. */
    void stopFrames();

    /** One frame, now. */
    void showFrame();

    /** Called at every repaint request, e.g. to schedule the next paint. */
    std::function<void()> onRequest;

private:
    class Host;
    class Peer;

    juce::Component& content;
    std::unique_ptr<Host> host;
    juce::Image shown;

    JUCE_DECLARE_NON_COPYABLE (ScreenModel)
};
