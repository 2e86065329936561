#pragma once

#include "editor/FaceplateLayout.h"
#include "editor/KnobValuePopup.h"
#include "editor/PixelCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

/** A photographed knob on the faceplate: turns its parameter by drag, wheel, arrow keys and clicks on
    its printed values, and can carry a second parameter shown on an alternate printed scale. */
class FaceplateKnob : public juce::Slider
{
public:
    FaceplateKnob (const FaceplateLayout::Knob& knob,
                   juce::RangedAudioParameter& mainParameterToDrive,
                   juce::Image cap,
                   juce::Image light,
                   juce::Image lit,
                   float artPixelsPerUnit);
    ~FaceplateKnob() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    /** Brings the value popup, when shown, up to date with what the knob sets and points at; the
        editor calls it when it has changed the knob's alternate parameter or shown scale. */
    void refreshValuePopup();

    /** Option (Alt) is held, or Command (Ctrl) with Shift in its stead: most Linux window managers
        take Alt with a click, a drag or the wheel for moving the window, and leave Ctrl+Shift alone. */
    static bool holdsOption (const juce::ModifierKeys& mods);

    /** Shift asks for a finer turn, unless it is part of Option's stand-in. */
    static bool isFine (const juce::ModifierKeys& mods);

    /** The knob's position on its own printed sweep, 0 fully anticlockwise to 1 fully clockwise. */
    float scalePosition() const;

    // Written by the editor: which parameter alternate gestures edit, whether plain gestures edit it,
    // and which printed scale is shown (-1 the knob's own, k = 1..4 alternate k).
    juce::RangedAudioParameter* alternateParameter = nullptr;
    std::function<void (bool)> onAlternateGesture;
    std::function<void()> onPopupMenuClick;
    std::function<void()> onCommandClick;

    const FaceplateLayout::Knob layoutKnob;
    juce::RangedAudioParameter& mainParameter;

    std::array<juce::Image, 4> alternateImages;
    int shownMode = -1;
    bool alternateActive = false;

private:
    /** Where the printed sweep puts a point of the faceplate: 0 at -135 degrees, 1 at +135 degrees. */
    float angleFraction (juce::Point<float> layoutPoint) const;

    bool targetsAlternate (const juce::ModifierKeys& mods) const;
    /** The cap shows the alternate parameter's value on its printed scale. */
    bool pointsAtAlternateValue() const;
    /** The value the popup names: the one the running press edits, else the one the cap points at. */
    juce::String valuePopupText();
    bool isDragging() const;
    const juce::Array<juce::Rectangle<float>>& shownLabels() const;
    const FaceplateLayout::Knob::Alternate* shownAlternate() const;
    int printedValueAt (juce::Point<float> layoutPoint) const;
    void setAlternateValue (float normalisedValue, bool ownGesture);
    void setSliderProportionInGesture (double proportion);
    void placeOnFaceplate();

    PixelCache::Look paintedLook() const;
    void paintKnob (juce::Graphics& g) const;
    void paintArtRegion (juce::Graphics& g, const juce::Image& art, juce::Rectangle<float> layoutArea) const;
    void paintCap (juce::Graphics& g, float position) const;
    void paintSpecularArc (juce::Graphics& g, float radius, float thickness, float intensity) const;

    juce::Image capImage;
    juce::Image lightImage;
    juce::Image litImage;
    // The rings around a knob repaint it many times a second, while the knob itself seldom changes.
    PixelCache paintedKnob { false };
    bool focusRingShown = false;
    float assetScale;
    juce::Point<float> localCentre;
    juce::Point<float> origin;
    bool pressHandled = false;
    double wheelPosition = -1.0;
    double alternateWheelPosition = -1.0;
    double dragPosition = 0.0;
    bool alternateDragging = false;
    // An Option-press that has not moved yet: its release returns the knob to the default.
    bool resetOnRelease = false;
    // The slider's drag notification is open, so the host is inside a gesture of the main parameter.
    bool sliderDragOpen = false;
    juce::Point<float> lastMousePosition;
    KnobValuePopup valuePopup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceplateKnob)
};
