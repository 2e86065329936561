#include "editor/PluginEditor.h"

#include "editor/FaceplateHelp.h"
#include "editor/FaceplateResources.h"
#include "editor/MeterSourceButton.h"
#include "editor/UpdateCheck.h"
#include "editor/WindowSize.h"
#include "engine/dsp/ApproximatelyEqual.h"
#include "engine/processor/ParameterIds.h"

#include <BinaryData.h>

namespace
{
const juce::Colour groundColour { 0xff1c262e };
const juce::String serialNumber { "QJV00072" };
constexpr int tooltipDelayMs = 700;
constexpr int editorTickMs = 33;
// While nothing the tick drives moves, it only looks for a change: the first one is drawn at most
// this late, and moves from there as at the fast tick.
constexpr int restingTickMs = 100;
// Asking whether the editor shows costs a round trip to the window system, more than an idle tick
// itself: it is asked seldom while the editor shows, and more often while it waits to show again.
constexpr int watchWhileShowingMs = 500;
constexpr int watchWhileHiddenMs = 100;
constexpr float panelFadePerTick = 0.3f;
constexpr float panelFadeSnap = 0.01f;
constexpr float dynamicBandFullCutDb = 12.0f;
// The threshold readout's box holds its longest text only up to this height, smaller than the popup's.
constexpr float thresholdReadoutTextHeight = 15.0f;
using brannoval::idOf;
using brannoval::Param;

struct DynamicBandIds
{
    Param dynamic;
    Param threshold;
    Param gainKnob;
};

const std::array<DynamicBandIds, 4> dynamicBandIds { {
    { Param::lowDynamic, Param::lowDynamicThreshold, Param::lowGain },
    { Param::lowMidDynamic, Param::lowMidDynamicThreshold, Param::lowMidGain },
    { Param::highMidDynamic, Param::highMidDynamicThreshold, Param::highMidGain },
    { Param::highDynamic, Param::highDynamicThreshold, Param::highShelfGain },
} };

juce::Rectangle<int> nearestIntegerRectangle (float x, float y, float width, float height)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (width), juce::roundToInt (height) };
}
} // namespace

DruskStripAudioProcessorEditor::DruskStripAudioProcessorEditor (DruskStripAudioProcessor& processorToShow) :
    juce::AudioProcessorEditor (processorToShow),
    processorRef (processorToShow),
    layout (FaceplateLayout::parse (faceplateResources::layoutText())),
    faceplate (faceplateResources::image (BinaryData::panel_bg_jpg, BinaryData::panel_bg_jpgSize)),
    legend ("SERIAL " + serialNumber, faceplateResources::makeTypeface()),
    tooltipWindow (*this, tooltipDelayMs),
    updateNotice (faceplateResources::makeTypeface(), processorToShow.sharedUpdateCheck->check.get()),
    presetBar (processorToShow.presetManager, faceplateResources::makeTypeface())
{
    setLookAndFeel (&faceplateLookAndFeel);
    // The tip follows the pointer through the editor's own mouse events, so it runs nothing while the pointer rests.
    addMouseListener (&tooltipWindow, true);

    faceplate.setBounds (nearestIntegerRectangle (0.0f, static_cast<float> (presetBarHeight), layout.width, layout.height));
    addAndMakeVisible (faceplate);

    reductionMeter = std::make_unique<GainReductionMeter> (processorRef.meterView(), processorRef.outputMeterMode, layout.meter);
    faceplate.addAndMakeVisible (*reductionMeter);
    levelMeter = std::make_unique<GainReductionMeter> (processorRef.meterView(), processorRef.outputMeterMode, layout.outputMeter);
    faceplate.addAndMakeVisible (*levelMeter);

    meterSourceButton = std::make_unique<MeterSourceButton> (processorRef);
    meterSourceButton->setBounds (MeterSourceButton::boundsBetween (layout.meter, layout.outputMeter));
    faceplate.addAndMakeVisible (*meterSourceButton);

    addKnobs();
    addDynamicBands();
    addReductionRings();
    addInButtons();
    addLeverSwitches();
    lightPanelFromMasterBypass();

    legend.setBounds (74, 71, 300, 20);
    faceplate.addAndMakeVisible (legend);

    updateNotice.setBounds (74, 115, 230, 20);
    faceplate.addAndMakeVisible (updateNotice);

    presetBar.setBounds (0, 0, juce::roundToInt (layout.width), presetBarHeight);
    presetBar.versionLine = "Version " JucePlugin_VersionString " (" + serialNumber + ")";
    // The faceplate's own shortcut tips go after the bar's general ones, then the section help.
    for (auto& tip : faceplateHelp::productTips())
        presetBar.tips.push_back (std::move (tip));
    presetBar.sections = faceplateHelp::sections();
    addAndMakeVisible (presetBar);

    ticker.start (editorTickMs);
    showingWatch.start (watchWhileShowingMs);

    // The window opens at the size last picked in any instance; the bar's Size menu picks another.
    const auto aspect = brannoval::window::aspectRatio (layout.width, layout.height + static_cast<float> (presetBarHeight));
    const auto percent = brannoval::window::initialPercent (layout.width);
    presetBar.scalePercent = percent;
    presetBar.onScale = brannoval::window::sizeCallback (*this, layout.width, aspect);
    brannoval::window::applySize (*this, layout.width, aspect, percent);
}

DruskStripAudioProcessorEditor::~DruskStripAudioProcessorEditor()
{
    // A band menu is a window of its own: it closes with the editor that opened it. While it is open
    // it is the menu on screen, so closing every active menu closes just that one.
    if (bandMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    removeMouseListener (&tooltipWindow);

    // Detach first: no child may be left pointing at the look-and-feel member when it goes.
    setLookAndFeel (nullptr);
}

void DruskStripAudioProcessorEditor::addKnobs()
{
    const auto lit = faceplateResources::image (BinaryData::panel_lit_png, BinaryData::panel_lit_pngSize);
    const auto light = faceplateResources::image (BinaryData::cap_light_png, BinaryData::cap_light_pngSize);

    for (const auto& entry : layout.knobs)
    {
        auto* parameter = processorRef.apvts.getParameter (entry.param);

        if (parameter == nullptr)
            continue;

        auto knob = std::make_unique<FaceplateKnob> (entry, *parameter, faceplateResources::capImage (entry.colour), light, lit, layout.assetScale);
        faceplate.addAndMakeVisible (*knob);
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processorRef.apvts, entry.param, *knob));

        // A double-click returns the knob to its default. The slider's own Option-click reset is off: it
        // acted at the press, outside the drag; the knob resets an Option-click that does not move on release.
        knob->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys());
        knobs.push_back (std::move (knob));
    }
}

void DruskStripAudioProcessorEditor::addDynamicBands()
{
    for (size_t i = 0; i < dynamicBands.size(); ++i)
    {
        auto& band = dynamicBands[i];
        const auto bandIndex = static_cast<int> (i);
        band.dynamicParameter = processorRef.apvts.getParameter (idOf (dynamicBandIds[i].dynamic));
        band.thresholdParameter = processorRef.apvts.getParameter (idOf (dynamicBandIds[i].threshold));

        for (const auto& entry : layout.knobs)
            if (entry.param == idOf (dynamicBandIds[i].gainKnob))
                band.layoutKnob = &entry;

        for (auto& knob : knobs)
        {
            if (knob->getName() != idOf (dynamicBandIds[i].gainKnob))
                continue;

            knob->alternateParameter = band.thresholdParameter;
            knob->alternateImages[0] = faceplateResources::image (BinaryData::panel_alt_png, BinaryData::panel_alt_pngSize);
            knob->onAlternateGesture = [this, i] (bool active)
            { dynamicBands[i].handleThresholdGesture (active, faceplate); };
            knob->onPopupMenuClick = [this, bandIndex]
            { showDynamicMenu (bandIndex); };
            knob->onCommandClick = [this, i]
            { dynamicBands[i].toggleDynamic(); };
            knob->addMouseListener (this, false);
            band.knob = knob.get();
        }
    }

    faceplate.overlay = [this] (juce::Graphics& g)
    { paintThresholdReadout (g); };
}

void DruskStripAudioProcessorEditor::updateDynamicBand (int bandIndex)
{
    const auto i = static_cast<size_t> (bandIndex);
    const auto meters = processorRef.meterView();
    dynamicBands[i].update (meters.dynamicBandGain[i].load (std::memory_order_relaxed),
                            meters.dynamicBandLevel[i].load (std::memory_order_relaxed),
                            faceplate);
}

void DruskStripAudioProcessorEditor::showDynamicMenu (int bandIndex)
{
    const auto& band = dynamicBands[static_cast<size_t> (bandIndex)];

    if (band.dynamicParameter == nullptr || band.thresholdParameter == nullptr)
        return;

    bandMenuOpen = true;
    band.createMenu().showMenuAsync (band.menuOptions(),
                                     [safeThis = juce::Component::SafePointer<DruskStripAudioProcessorEditor> (this), bandIndex] (int result)
                                     {
                                         if (safeThis == nullptr)
                                             return;

                                         safeThis->bandMenuOpen = false;

                                         if (result == DynamicBand::toggleItemId)
                                             safeThis->dynamicBands[static_cast<size_t> (bandIndex)].toggleDynamic();
                                     });
}

void DruskStripAudioProcessorEditor::paintThresholdReadout (juce::Graphics& g)
{
    for (const auto& band : dynamicBands)
        if (band.knob != nullptr)
            band.paintReadout (g, faceplateLookAndFeel.getSliderPopupFont (*band.knob).withHeight (thresholdReadoutTextHeight));
}

void DruskStripAudioProcessorEditor::addInButtons()
{
    for (const auto& entry : layout.buttons)
    {
        if (processorRef.apvts.getParameter (entry.param) == nullptr)
            continue;

        auto button = std::make_unique<InButton>();
        button->placeAround (entry.rect);
        button->setTitle (entry.param);
        faceplate.addAndMakeVisible (*button);

        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processorRef.apvts, entry.param, *button));
        inButtons.push_back (std::move (button));
    }
}

void DruskStripAudioProcessorEditor::addLeverSwitches()
{
    for (const auto& entry : layout.switches)
    {
        if (processorRef.apvts.getParameter (entry.param) == nullptr)
            continue;

        auto leverSwitch = std::make_unique<ChromeSwitch>();
        leverSwitch->placeAround (entry.slot);
        leverSwitch->setTitle (entry.param);
        faceplate.addAndMakeVisible (*leverSwitch);

        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processorRef.apvts, entry.param, *leverSwitch));
        // A new editor shows the lever at rest where the parameter has it.
        leverSwitch->settleLever();
        switches.push_back (std::move (leverSwitch));
    }
}

void DruskStripAudioProcessorEditor::addReductionRings()
{
    rings[0].enableParameter = processorRef.apvts.getParameter (idOf (Param::compressorOn));
    rings[1].enableParameter = processorRef.apvts.getParameter (idOf (Param::limit));
    rings[1].inverted = true;
    rings[1].maxDb = 12.0f;

    for (const auto& entry : layout.knobs)
    {
        if (entry.param == idOf (Param::compressorThreshold))
            rings[0].layoutKnob = &entry;
        else if (entry.param == idOf (Param::limit))
            rings[1].layoutKnob = &entry;
    }

    faceplate.underlay = [this] (juce::Graphics& g)
    { paintReductionRings (g); };
}

void DruskStripAudioProcessorEditor::paintReductionRings (juce::Graphics& g)
{
    const KnobRing::Ground ground { faceplate, [this] (juce::Graphics& groundGraphics)
                                    { faceplate.paintBackground (groundGraphics); } };

    for (size_t i = 0; i < dynamicBands.size(); ++i)
    {
        const auto& band = dynamicBands[i];

        if (band.layoutKnob != nullptr && band.isDynamic())
            KnobRing::paintReduction (g, *band.layoutKnob, band.shownCut.db / dynamicBandFullCutDb, &ground, &dynamicBandTracks[i]);
    }

    for (const auto& ring : rings)
        ring.paint (g, &ground);
}

void DruskStripAudioProcessorEditor::lightPanelFromMasterBypass()
{
    masterBypassValue = processorRef.apvts.getRawParameterValue (idOf (Param::masterBypass));
    // A new editor shows the light as it is, without fading in.
    panelLight = panelLightTarget();
    shareLightWithLamps();
}

void DruskStripAudioProcessorEditor::timerCallback()
{
    // Not at construction: hosts build and drop editors at once while scanning, and those ask nothing.
    updateNotice.startCheck();

    const auto meters = processorRef.meterView();

    for (auto& ring : rings)
    {
        const auto area = ring.update (meters, panelLight, faceplate.getLocalBounds());

        if (! area.isEmpty())
            faceplate.repaint (area);
    }

    for (int band = 0; band < static_cast<int> (dynamicBands.size()); ++band)
        updateDynamicBand (band);

    if (meterSourceButton != nullptr)
        meterSourceButton->followSource();

    updatePanelLight();

    const auto interval = isAtRest() ? restingTickMs : editorTickMs;

    if (ticker.isTicking() && ticker.intervalMs() != interval)
        ticker.start (interval);
}

bool DruskStripAudioProcessorEditor::isAtRest()
{
    const auto meters = processorRef.meterView();

    for (const auto& ring : rings)
        if (! ring.isAtRest (meters, panelLight))
            return false;

    for (size_t i = 0; i < dynamicBands.size(); ++i)
        if (! dynamicBands[i].isAtRest (meters.dynamicBandGain[i].load (std::memory_order_relaxed)))
            return false;

    return brannoval::approximatelyEqual (panelLight, panelLightTarget());
}

void DruskStripAudioProcessorEditor::mouseEnter (const juce::MouseEvent&)
{
    // Pressed over a resting pointer, Option reaches no window: only the tick asks for it.
    tickClosely();
}

void DruskStripAudioProcessorEditor::tickClosely()
{
    if (ticker.isTicking() && ticker.intervalMs() != editorTickMs)
        ticker.start (editorTickMs);
}

void DruskStripAudioProcessorEditor::followShowing()
{
    // Minimised, hidden or not yet on screen, nothing the editor draws can be seen. Hosts tell no
    // editor that their window was minimised, and the framework not always, so the watch asks.
    const auto showing = isShowing();

    if (showing == ticker.isTicking())
        return;

    if (showing)
        ticker.start (editorTickMs);
    else
        ticker.stop();

    setMetersTicking (showing);
    showingWatch.start (showing ? watchWhileShowingMs : watchWhileHiddenMs);
}

void DruskStripAudioProcessorEditor::setMetersTicking (bool shouldTick)
{
    for (auto* meter : { reductionMeter.get(), levelMeter.get() })
        if (meter != nullptr)
            meter->setTicking (shouldTick);
}

float DruskStripAudioProcessorEditor::panelLightTarget() const
{
    return masterBypassValue != nullptr && masterBypassValue->load() >= 0.5f ? 0.0f : 1.0f;
}

void DruskStripAudioProcessorEditor::updatePanelLight()
{
    const auto target = panelLightTarget();

    if (brannoval::approximatelyEqual (panelLight, target))
        return;

    panelLight += (target - panelLight) * panelFadePerTick;

    if (std::abs (target - panelLight) < panelFadeSnap)
        panelLight = target;

    shareLightWithLamps();
}

void DruskStripAudioProcessorEditor::shareLightWithLamps()
{
    for (auto& button : inButtons)
    {
        button->light = panelLight;
        button->repaint();
    }

    for (auto* meter : { reductionMeter.get(), levelMeter.get() })
    {
        if (meter != nullptr && ! brannoval::approximatelyEqual (meter->light, panelLight))
        {
            meter->light = panelLight;
            meter->repaint();
        }
    }

    if (meterSourceButton != nullptr)
    {
        meterSourceButton->innerButton.light = panelLight;
        meterSourceButton->innerButton.repaint();
    }
}

void DruskStripAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The opaque faceplate covers the ground except for slivers at its scaled edges; the framework
    // does not leave out a transformed child by itself.
    const auto covered = getLocalArea (&faceplate, faceplate.getLocalBounds().toFloat());
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (covered.getX())),
                                                                   static_cast<int> (std::ceil (covered.getY())),
                                                                   static_cast<int> (std::floor (covered.getRight())),
                                                                   static_cast<int> (std::floor (covered.getBottom()))));
    g.fillAll (groundColour);
}

void DruskStripAudioProcessorEditor::resized()
{
    const auto designHeight = layout.height + static_cast<float> (presetBarHeight);

    if (layout.width <= 0.0f || designHeight <= 0.0f)
        return;

    const auto scale = juce::AffineTransform::scale (static_cast<float> (getWidth()) / layout.width,
                                                     static_cast<float> (getHeight()) / designHeight);
    faceplate.setTransform (scale);
    presetBar.setTransform (scale);
}

DruskStripAudioProcessorEditor::Faceplate::Faceplate (juce::Image backgroundImage) :
    background (std::move (backgroundImage))
{
    setOpaque (true);
}

void DruskStripAudioProcessorEditor::Faceplate::paint (juce::Graphics& g)
{
    backgroundPixels.draw (g, *this, {}, [this] (juce::Graphics& imageGraphics)
                           { paintBackground (imageGraphics); });

    if (underlay)
        underlay (g);
}

void DruskStripAudioProcessorEditor::Faceplate::paintBackground (juce::Graphics& g) const
{
    g.fillAll (groundColour);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (background.isValid())
    {
        const auto bounds = getLocalBounds().toFloat();
        g.drawImageTransformed (background,
                                juce::AffineTransform::scale (bounds.getWidth() / static_cast<float> (background.getWidth()),
                                                              bounds.getHeight() / static_cast<float> (background.getHeight())));
    }
}

void DruskStripAudioProcessorEditor::Faceplate::paintOverChildren (juce::Graphics& g)
{
    if (overlay)
        overlay (g);

    roomLightPixels.draw (g, *this, {}, [this] (juce::Graphics& imageGraphics)
                          { paintRoomLight (imageGraphics); });
}

void DruskStripAudioProcessorEditor::Faceplate::paintRoomLight (juce::Graphics& g) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Rectangle<float> whole { 0.0f, 0.0f, w, h };

    // A warm lamp above the panel.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x13ffe2b0), 0.5f * w, -0.15f * h,
                                             juce::Colour (0x00ffe2b0), 0.98f * w, -0.15f * h, true));
    g.fillRect (whole);

    // The panel darkens toward its edges.
    juce::ColourGradient vignette (juce::Colour (0x00000000), 0.5f * w, 0.38f * h,
                                   juce::Colour (0x6b000000), 1.12f * w, 0.38f * h, true);
    vignette.addColour (0.55, juce::Colour (0x0d000000));
    g.setGradientFill (vignette);
    g.fillRect (whole);

    // The lower edge falls into the shade of the rack.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), 0.0f, 0.72f * h,
                                             juce::Colour (0x38000000), 0.0f, h, false));
    g.fillRect (whole);
}
