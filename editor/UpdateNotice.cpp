/*
 * Draws a clickable line of text once the update check reports a newer version. startCheck
 * launches the check and a one-second poll, which repaints when the check's flag differs from what
 * was last shown. Painting, hit testing and clicking read the flag afresh.
 */
#include "editor/UpdateNotice.h"

#include <utility>

namespace
{
constexpr int pollIntervalMs = 1000;
const juce::Colour textColour { 0xffe8a83f };
const juce::Colour hoverTextColour { 0xffecb965 };
const juce::String noticeText { "UPDATE AVAILABLE" };
} // namespace

UpdateNotice::UpdateNotice (juce::Typeface::Ptr typefaceToUse, UpdateCheck* check) :
    updateCheck (check), typeface (std::move (typefaceToUse))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

UpdateNotice::~UpdateNotice() = default;

void UpdateNotice::startCheck()
{
    // The null test comes first, so checkStarted is set only when there is a check; exchange hands
    // back the old value, so a second call leaves here.
    if (updateCheck == nullptr || std::exchange (checkStarted, true))
        return;

    // The check itself runs at most once per process; every notice follows its answer.
    updateCheck->start();
    updatePoll.start (pollIntervalMs);
}

bool UpdateNotice::isPolling() const
{
    return updatePoll.isTicking();
}

bool UpdateNotice::isUpdateAvailable() const
{
    return updateCheck != nullptr && updateCheck->updateAvailable.load();
}

void UpdateNotice::poll()
{
    const auto available = isUpdateAvailable();

    if (available != shown)
    {
        shown = available;
        repaint();
    }

    // Once seen, an update stays: nothing more to look for.
    if (available)
        updatePoll.stop();
}

void UpdateNotice::paint (juce::Graphics& g)
{
    if (! isUpdateAvailable())
        return;

    auto font = juce::Font (typeface).withPointHeight (12.0f);
    font.setExtraKerningFactor (0.28f);

    g.setColour (isMouseOver (false) ? hoverTextColour : textColour);
    g.setFont (font);
    g.drawText (noticeText, juce::Rectangle<int> (0, 0, getWidth(), 20), juce::Justification::centredLeft, false);
}

bool UpdateNotice::hitTest (int, int)
{
    // Until an update is known, the mouse passes through to whatever lies beneath.
    return isUpdateAvailable();
}

void UpdateNotice::mouseEnter (const juce::MouseEvent&)
{
    // paint picks the colour from the mouse state, so a redraw is enough.
    repaint();
}

void UpdateNotice::mouseMove (const juce::MouseEvent&)
{
    repaint();
}

void UpdateNotice::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void UpdateNotice::mouseUp (const juce::MouseEvent& event)
{
    // A press that became a drag opens nothing. The availability test also keeps a null
    // updateCheck from being dereferenced.
    if (! event.mouseWasDraggedSinceMouseDown() && isUpdateAvailable())
        juce::URL (updateCheck->downloadUrl).launchInDefaultBrowser();
}
