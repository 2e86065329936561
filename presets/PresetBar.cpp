#include "presets/PresetBar.h"

#if __has_include("presets/TipsPanel.h")
    #include "presets/TipsPanel.h"
#else
// Until the help overlay lands, the bar owns an empty one.
class brannoval::presets::PresetBar::TipsPanel : public juce::Component
{
};
#endif

namespace brannoval::presets
{

namespace
{
constexpr int pollIntervalMs = 200;
} // namespace

PresetBar::PresetBar (PresetManager& presetManager, juce::Typeface::Ptr barTypeface) :
    manager (&presetManager),
    typeface (std::move (barTypeface))
{
    tips = { { "Drag up or right", "Turns a knob" },
             { "Shift-drag", "Fine adjustment" },
             { "Double-click a knob", "Back to its default" },
             { "Click a printed value", "Jumps the knob straight to it" },
             { "Rest the pointer on a knob", "Shows its value" },
             { "Click the preset name", "Lists every preset; the arrows step through them" } };

    setName ("Presets");
    setRepaintsOnMouseActivity (true);
    startTimer (pollIntervalMs);
}

PresetBar::~PresetBar() = default;

int PresetBar::zoneAt (juce::Point<float>) const
{
    return noZone;
}

void PresetBar::mouseMove (const juce::MouseEvent&)
{
    repaint();
}

void PresetBar::mouseUp (const juce::MouseEvent&)
{
}

void PresetBar::paint (juce::Graphics&)
{
}

void PresetBar::timerCallback()
{
}

std::optional<PresetManager::Entry> PresetBar::currentUserEntry() const
{
    return {};
}

juce::PopupMenu::Options PresetBar::menuOptions (juce::Rectangle<float>)
{
    return juce::PopupMenu::Options().withTargetComponent (this);
}

PresetBar::BuiltMenu PresetBar::buildList() { return {}; }
PresetBar::BuiltMenu PresetBar::buildMenu() { return {}; }
void PresetBar::showList() {}
void PresetBar::showMenu() {}
void PresetBar::saveAs() {}
void PresetBar::saveNamed (const juce::String&) {}
void PresetBar::confirmDelete (const PresetManager::Entry&) {}
void PresetBar::report (const juce::Result&) {}
void PresetBar::openHelp() {}

} // namespace brannoval::presets
