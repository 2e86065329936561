/*
 * Replaces the window system with a peer that records repaint requests and paints into images only
 * when told to. The content sits in a Host component, whose peer collects the requested areas and
 * passes frames on to the vertical blank listeners. ScreenModel takes those areas, paints them
 * over its lasting image and clears the list. A fresh paint takes the same rendering path into a
 * new image, so the two can be compared pixel by pixel.
 */
#include "tests/support/ScreenModel.h"

/** The model screen's window: it refreshes 60 times a second, as a display does, and tells the
    components that follow its frames. */
class ScreenModel::Peer : public juce::ComponentPeer,
                          private juce::Timer
{
public:
    Peer (juce::Component& window, int windowStyleFlags, ScreenModel& screenModel) :
        juce::ComponentPeer (window, windowStyleFlags),
        owner (screenModel)
    {
        startTimerHz (60);
    }

    ~Peer() override { stopTimer(); }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    // The window's top left corner is the only offset between the two coordinate systems; no scale
    // is applied.
    juce::Point<float> localToGlobal (juce::Point<float> position) override { return position + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> position) override { return position - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    void setMinimised (bool shouldBeMinimised) override { minimised = shouldBeMinimised; }
    bool isMinimised() const override { return minimised; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> position, bool) const override { return bounds.withZeroOrigin().contains (position); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

    void repaint (const juce::Rectangle<int>& area) override
    {
        // Clipped to the window, so parts outside it never count as painted pixels.
        requested.add (area.getIntersection (bounds.withZeroOrigin()));

        // Called after the area is recorded, so the callback already finds it in requestedAreas.
        if (owner.onRequest)
            owner.onRequest();
    }

    /** Paints `region` of the window into `image`, as a window system's paint would. */
    void paintInto (juce::Image& image, const juce::RectangleList<int>& region)
    {
        // The region is the renderer's clip, so pixels outside it keep what the image held before.
        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, region);
        handlePaint (context);
    }

    // The list keeps its rectangles free of overlap, so a pixel asked for twice is counted once.
    juce::RectangleList<int> requested;

    void stopFrames() { stopTimer(); }

    void showFrame()
    {
        // A copy, each still asked for: a frame may add or remove listeners.
        const auto listeners = vBlankListeners.getListeners();

        for (auto* listener : listeners)
            if (vBlankListeners.contains (listener))
                listener->onVBlank();
    }

private:
    void timerCallback() override { showFrame(); }

    ScreenModel& owner;
    juce::Rectangle<int> bounds;
    bool minimised = false;
};

/** The window that holds the content: its peer is the model screen. */
class ScreenModel::Host : public juce::Component
{
public:
    explicit Host (ScreenModel& screenModel) :
        owner (screenModel)
    {
    }

    // The framework calls this from addToDesktop, which is how the window gets a model peer in
    // place of a native one.
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new Peer (*this, styleFlags, owner); }

    // Valid only while the host is on the desktop. The cast holds because createNewPeer makes no
    // other kind of peer.
    Peer& peer() { return *static_cast<Peer*> (getPeer()); }

private:
    ScreenModel& owner;
};

ScreenModel::ScreenModel (juce::Component& contentToShow) :
    content (contentToShow),
    host (std::make_unique<Host> (*this))
{
    host->setOpaque (true);
    // The size is set before the peer exists, and the content's own position is left out, so
    // content at its parent's origin fills the window.
    host->setBounds (content.getLocalBounds());
    host->addAndMakeVisible (content);
    host->addToDesktop (0);
    host->setVisible (true);

    shown = freshPaint();
    // Showing the window may itself ask for repaints. The full paint has covered them, so the
    // first paintRequested counts only later changes.
    host->peer().requested.clear();
}

ScreenModel::~ScreenModel()
{
    // The peer goes while the model it refers to is still whole. The content belongs to the
    // caller, so it is detached and not deleted.
    host->removeFromDesktop();
    host->removeChildComponent (&content);
}

juce::int64 ScreenModel::paintRequested()
{
    auto& peer = host->peer();
    // Copied and cleared before painting, so a repaint asked for during the paint stays for the
    // next call.
    const auto region = peer.requested;
    peer.requested.clear();

    if (region.isEmpty())
        return 0;

    peer.paintInto (shown, region);

    juce::int64 pixels = 0;

    // Two 10 by 10 areas that overlap by 5 by 10 add up to 150 pixels. Widening before the
    // multiplication keeps large areas from overflowing an int.
    for (const auto& area : region)
        pixels += static_cast<juce::int64> (area.getWidth()) * area.getHeight();

    return pixels;
}

void ScreenModel::stopFrames()
{
    host->peer().stopFrames();
}

void ScreenModel::showFrame()
{
    host->peer().showFrame();
}

const juce::RectangleList<int>& ScreenModel::requestedAreas() const
{
    return host->peer().requested;
}

// Leaves the lasting image and the list of requested areas untouched, so a comparison doesn't use
// up pending repaints.
juce::Image ScreenModel::freshPaint()
{
    juce::Image image (juce::Image::RGB, host->getWidth(), host->getHeight(), true);
    host->peer().paintInto (image, juce::RectangleList<int> (image.getBounds()));
    return image;
}
