/*
 * Draws the bar and turns clicks into preset actions. geometry() derives the layout from the
 * current size, and both paint and zoneAt build on it, so what is drawn and what is hit move
 * together. A click goes through zoneAt in mouseUp to the manager, a menu, a save or the help
 * overlay. The manager's name and index are read under its lock, and a regular poll through
 * followManager picks up changes made elsewhere and repaints.
 */
#include "presets/PresetBar.h"

#include "presets/FontFallback.h"
#include "presets/NameCase.h"
#include "presets/TipsPanel.h"

namespace brannoval::presets
{

namespace
{
    constexpr int pollIntervalMs = 200;

    // The controls form one group of this width, centred in the bar.
    constexpr float groupWidth = 610.0f;
    // Offsets count from the group's left edge and have to add up: the box spans 92 to 492 with
    // its arrows at 92 to 126 and 458 to 492, the name lies at 130 to 454 between them, SAVE ends
    // at 572 where the menu button begins, and that ends at 610, the group's width.
    constexpr float displayBoxOffset = 92.0f;
    constexpr float displayBoxWidth = 400.0f;
    constexpr float boxHeight = 34.0f;
    constexpr float arrowWidth = 34.0f;
    constexpr float nameOffset = 130.0f;
    constexpr float nameWidth = 324.0f;
    constexpr float nextArrowOffset = 458.0f;
    constexpr float saveOffset = 514.0f;
    constexpr float saveWidth = 58.0f;
    constexpr float menuOffset = 572.0f;
    constexpr float menuWidth = 38.0f;
    constexpr float ruleHeight = 1.4f;
    constexpr float helpDiameter = 22.0f;
    // From the bar's right edge to the circle's left edge, so the circle ends 21 units before the
    // bar does.
    constexpr float helpRightInset = 43.0f;
    constexpr float minimumNameScale = 0.75f;
    // Point heights that print capitals of at least 7 pixels in the smallest window (0.75 pixels a unit).
    constexpr float labelPointHeight = 15.0f;
    constexpr float saveTextPointHeight = 15.0f;
    // The menu button's three dots, drawn as discs big enough to read as a button at that size.
    constexpr float menuDotDiameter = 4.4f;
    // From centre to centre: the three dots span 2 x 8 + 4.4 = 20.4 of the button's 38 units.
    constexpr float menuDotSpacing = 8.0f;

    const juce::Colour backgroundColour { 0xff0e0a0c };
    const juce::Colour ruleColour { 0xff3c2d1c };
    const juce::Colour labelColour { 0xff8c642d };
    const juce::Colour boxFillColour { 0xff100b0d };
    const juce::Colour boxOutlineColour { 0xff46341e };
    const juce::Colour buttonColour { 0xffeba73a };
    const juce::Colour buttonHoverColour { 0xfff0bd6d };
    const juce::Colour nameColour { 0xffecd6aa };
    const juce::Colour nameHoverColour { 0xfff0e0c0 };
    const juce::Colour prefixColour { 0xff8c642d };
    const juce::Colour prefixHoverColour { 0xffa98c63 };

    const juce::String previousArrow = juce::String::charToString (0x2039);
    const juce::String nextArrow = juce::String::charToString (0x203a);
    const juce::String noPresetMark = juce::String::charToString (0x2014);
    const juce::String middleDot = juce::String::charToString (0x00b7);

    void paintMenuDots (juce::Graphics& g, juce::Point<float> centre)
    {
        for (const auto step : { -1.0f, 0.0f, 1.0f })
            g.fillEllipse (juce::Rectangle<float> (menuDotDiameter, menuDotDiameter).withCentre (centre.translated (step * menuDotSpacing, 0.0f)));
    }

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // Whitespace is counted, as the category prefix ends in a space that must keep its width
        // before the name.
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }
} // namespace

// The manager is kept as a plain pointer and has to outlive the bar, whose poll and painting go on
// using it.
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
    managerWatch.start (pollIntervalMs);
}

PresetBar::~PresetBar() = default;

// Worked out afresh at each call, so a resize leaves nothing stale. A bar of 810 by 61.4 puts the
// group at 100, the rule's top at 60 and the box's top at 13.
PresetBar::Geometry PresetBar::geometry() const
{
    Geometry geometry;
    geometry.width = static_cast<float> (getWidth());
    geometry.height = static_cast<float> (getHeight());
    geometry.groupLeft = (geometry.width - groupWidth) / 2.0f;
    geometry.aboveRule = geometry.height - ruleHeight;
    geometry.boxTop = (geometry.aboveRule - boxHeight) / 2.0f;
    return geometry;
}

juce::Rectangle<float> PresetBar::Geometry::displayBox() const
{
    return { groupLeft + displayBoxOffset, boxTop, displayBoxWidth, boxHeight };
}

juce::Rectangle<float> PresetBar::Geometry::menuButton() const
{
    return { groupLeft + menuOffset, 0.0f, menuWidth, aboveRule };
}

// Ranges include their start and exclude their end, so neighbours never share a point: offset 572
// belongs to the menu, not SAVE. Inside the box, offsets below 126 are the previous arrow, those
// from 458 the next arrow, and the rest the name. The group is tested before the help column,
// which decides the overlap in a bar narrower than 714 units. The gap between box and SAVE hits
// nothing.
int PresetBar::zoneAt (juce::Point<float> point) const
{
    const auto g = geometry();
    const auto x = point.x, y = point.y;
    const auto aboveTheRule = y >= 0.0f && y < g.aboveRule;

    if (x >= g.groupLeft + displayBoxOffset && y >= g.boxTop && y < g.boxTop + boxHeight && x < g.groupLeft + displayBoxOffset + displayBoxWidth)
    {
        if (x < g.groupLeft + displayBoxOffset + arrowWidth)
            return previousZone;

        return x < g.groupLeft + nextArrowOffset ? nameZone : nextZone;
    }

    if (aboveTheRule && x >= g.groupLeft + saveOffset && x < g.groupLeft + menuOffset)
        return saveZone;

    if (aboveTheRule && x >= g.groupLeft + menuOffset && x < g.groupLeft + groupWidth)
        return menuZone;

    // The help column is wider than its circle, so a near miss still opens it.
    if (aboveTheRule && x >= g.width - 52.0f && x < g.width - 12.0f)
        return helpZone;

    return noZone;
}

// The kerning is a share of the font's height added between characters, so the spacing grows with
// the text.
juce::Font PresetBar::font (float pointHeight, float kerning) const
{
    auto result = juce::Font (typeface).withPointHeight (pointHeight);
    result.setExtraKerningFactor (kerning);
    return result;
}

void PresetBar::paint (juce::Graphics& g)
{
    // With the pointer outside the bar its position must not count, or a zone could stay lit.
    const auto hoverZone = isMouseOver (false) ? zoneAt (getMouseXYRelative().toFloat()) : noZone;
    const auto colourFor = [hoverZone] (int zone)
    { return hoverZone == zone ? buttonHoverColour : buttonColour; };
    const auto geo = geometry();
    const auto x0 = geo.groupLeft, c = geo.aboveRule, yb = geo.boxTop;

    g.fillAll (backgroundColour);
    g.setColour (ruleColour);
    g.fillRect (juce::Rectangle<float> (0.0f, geo.height - ruleHeight, geo.width, ruleHeight));

    g.setColour (labelColour);
    g.setFont (font (labelPointHeight, 0.2f));
    g.drawText ("PRESET", juce::Rectangle<float> (x0, 0.0f, 76.0f, c), juce::Justification::centredRight, true);

    const auto box = geo.displayBox();
    g.setColour (boxFillColour);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (boxOutlineColour);
    // The stroke is centred on its path, so moving in by half of 1.4 keeps the outline within the
    // box.
    g.drawRoundedRectangle (box.reduced (0.7f), 5.0f, 1.4f);

    g.setFont (font (19.0f, 0.0f));
    g.setColour (colourFor (previousZone));
    g.drawText (previousArrow, juce::Rectangle<float> (x0 + displayBoxOffset, yb, arrowWidth, boxHeight), juce::Justification::centred, true);
    g.setColour (colourFor (nextZone));
    g.drawText (nextArrow, juce::Rectangle<float> (x0 + nextArrowOffset, yb, arrowWidth, boxHeight), juce::Justification::centred, true);

    paintNameLine (g, hoverZone == nameZone);

    g.setFont (font (saveTextPointHeight, 0.22f));
    g.setColour (colourFor (saveZone));
    g.drawText ("SAVE", juce::Rectangle<float> (x0 + saveOffset, 0.0f, saveWidth, c), juce::Justification::centred, true);
    g.setColour (colourFor (menuZone));
    paintMenuDots (g, geo.menuButton().getCentre());

    const auto helpTop = (c - helpDiameter) / 2.0f;
    g.setColour (colourFor (helpZone));
    // Inset by half the stroke on each side, so the outer edge of the ring measures the full 22
    // units.
    g.drawEllipse (geo.width - helpRightInset + 0.7f, helpTop + 0.7f, helpDiameter - 1.4f, helpDiameter - 1.4f, 1.4f);
    g.setFont (font (13.0f, 0.0f));
    g.drawText ("?", juce::Rectangle<float> (geo.width - helpRightInset + 0.3f, helpTop + 0.5f, helpDiameter, helpDiameter),
                juce::Justification::centred, true);
}

void PresetBar::paintNameLine (juce::Graphics& g, bool hovered)
{
    const auto geo = geometry();
    juce::String name;
    {
        // Held for the copy alone; measuring and drawing text would keep other threads waiting far
        // longer.
        const juce::ScopedLock scope (manager->lock);
        name = manager->currentName;
    }

    auto text = name.isEmpty() ? noPresetMark : upperCaseName (onOneLine (name));

    // Uses the mark as followManager last stored it. The dash shown for no preset never gets a
    // star.
    if (name.isNotEmpty() && lastModified)
        text << " *";

    juce::String category;
    {
        const juce::ScopedLock scope (manager->lock);
        const auto index = manager->currentIndex;

        // A negative index has to be ruled out before the cast, which would turn it into a huge
        // number. An index outside the factory list leaves the category empty.
        if (index >= 0 && static_cast<size_t> (index) < manager->factories.size())
            category = manager->factories[static_cast<size_t> (index)].category;
    }

    const auto prefix = category.toUpperCase() + " " + middleDot + " ";
    const auto nameFont = font (14.0f, 0.12f);
    // A name in a script the embedded typeface lacks is drawn in a system typeface that has it.
    const auto textFont = fontForText (nameFont, text);
    const auto prefixWidth = textWidth (nameFont, prefix);
    const auto nameTextWidth = textWidth (textFont, text);

    // The prefix is shown whole or not at all. A preset without a category takes the lower path
    // even when its name is short.
    if (category.isNotEmpty() && prefixWidth + nameTextWidth <= nameWidth)
    {
        // Prefix and name are centred as one: at 60 and 140 wide they leave 124 of 324, so the
        // prefix starts 62 in, at offset 192, and the name at 252.
        const auto start = geo.groupLeft + nameOffset + (nameWidth - (prefixWidth + nameTextWidth)) / 2.0f;
        g.setFont (nameFont);
        g.setColour (hovered ? prefixHoverColour : prefixColour);
        g.drawText (prefix, juce::Rectangle<float> (start, geo.boxTop, prefixWidth, boxHeight), juce::Justification::centredLeft, false);
        g.setFont (textFont);
        g.setColour (hovered ? nameHoverColour : nameColour);
        g.drawText (text, juce::Rectangle<float> (start + prefixWidth, geo.boxTop, nameTextWidth, boxHeight), juce::Justification::centredLeft, false);
        return;
    }

    // Too long for the prefix: the name alone, squeezed before it is cut.
    g.setFont (textFont);
    g.setColour (hovered ? nameHoverColour : nameColour);
    // One line, narrowed to no less than 0.75 of its width: a name up to 432 wide still fits the
    // 324 units, and a wider one is cut with an ellipsis.
    g.drawFittedText (text,
                      juce::Rectangle<int> (juce::roundToInt (geo.groupLeft + nameOffset), juce::roundToInt (geo.boxTop),
                                            static_cast<int> (nameWidth), static_cast<int> (boxHeight)),
                      juce::Justification::centred, 1, minimumNameScale);
}

// Moving from one zone to another neither enters nor leaves the component, so the hover colour
// needs this repaint.
void PresetBar::mouseMove (const juce::MouseEvent&)
{
    repaint();
}

void PresetBar::mouseUp (const juce::MouseEvent& event)
{
    // A press that became a drag is not a click.
    if (event.mouseWasDraggedSinceMouseDown())
        return;

    // The zone under the release decides, in the coordinates zoneAt expects.
    switch (zoneAt (event.position))
    {
        case previousZone:
            manager->step (-1);
            break;
        case nextZone:
            manager->step (+1);
            break;
        case nameZone:
            showList();
            break;
        case menuZone:
            showMenu();
            break;
        case saveZone:
            save();
            break;
        case helpZone:
            openHelp();
            break;
        default:
            break;
    }

    // The name is read from the manager when painting, so a step shows without waiting for the
    // next poll.
    repaint();
}

// A current user preset is overwritten without a question. With a factory preset or none there is
// no file to write over, so a name is asked for.
void PresetBar::save()
{
    const auto entry = currentUserEntry();

    if (! entry.has_value())
    {
        saveAs();
        return;
    }

    // The preset's own file, even when its name is one the name cleaning would change.
    report (manager->saveOver (entry->file));
}

// The overlay becomes a sibling of the bar, since a child would be clipped to the strip. Without a
// parent there is nothing to cover and the click does nothing.
void PresetBar::openHelp()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    // Replaces and destroys an earlier overlay, which takes it off the parent as well.
    tipsPanel = std::make_unique<TipsPanel> (tips, sections, typeface);
    coverEditorWithTipsPanel (*parent);
    parent->addAndMakeVisible (*tipsPanel);
    // Comes last because a component can take the keyboard focus only once it is showing.
    tipsPanel->grabKeyboardFocus();
}

void PresetBar::coverEditorWithTipsPanel (juce::Component& editor)
{
    // The overlay covers the whole editor, in the bar's own units.
    const auto transform = getTransform();
    tipsPanel->setTransform (transform);
    // Bounds apply before the transform, so the editor's area is taken back through its inverse:
    // at a scale of 0.75 an editor of 900 by 600 gives bounds of 1200 by 800, drawn at 900 by 600
    // again. Rounding outwards leaves no uncovered strip at the edges.
    tipsPanel->setBounds (editor.getLocalBounds().toFloat().transformedBy (transform.inverted()).getSmallestIntegerContainer());
}

// An overlay that is still owned but no longer on this parent is left alone.
void PresetBar::parentSizeChanged()
{
    // The editor has given the bar its new scale by now; an open overlay follows the window.
    if (auto* parent = getParentComponent(); parent != nullptr && tipsPanel != nullptr && tipsPanel->getParentComponent() == parent)
        coverEditorWithTipsPanel (*parent);
}

// Runs at each tick of managerWatch and compares with the last values seen, so an idle bar is not
// redrawn five times a second.
void PresetBar::followManager()
{
    const auto modified = manager->isModified();
    juce::String name;
    {
        const juce::ScopedLock scope (manager->lock);
        name = manager->currentName;
    }

    if (modified == lastModified && name == lastName)
        return;

    lastModified = modified;
    lastName = name;
    repaint();
}

std::optional<PresetManager::Entry> PresetBar::currentUserEntry() const
{
    const auto file = manager->currentUserFile();

    // An empty path stands for no current user preset file, as with a factory preset.
    if (file.getFullPathName().isEmpty())
        return std::nullopt;

    const juce::ScopedLock scope (manager->lock);
    // The index of -1 marks a user preset; deleteFile refuses an entry whose index is zero or
    // more.
    return PresetManager::Entry { manager->currentName, -1, file, "User" };
}

} // namespace brannoval::presets
