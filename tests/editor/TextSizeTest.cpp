/*
 * Brings one piece of the editor's text on show at a time, snapshots it in the colours it is
 * expected to have, and checks the height and completeness of its ink with textInk. Each Case has
 * a show function that opens what is needed and returns a Sample, or nothing when the component
 * did not appear; the loop in the first test then measures the sample. The second test measures
 * the dots of the menu button in the same way. Ink is recognised by colour, so the colours given
 * here must be those the editor paints with.
 */
#include "EditorOnScreen.h"
#include "TextInk.h"

#include "editor/FaceplateWidgets.h"

#include <functional>
#include <optional>

namespace
{
using guiTests::mouseAt;
using guiTests::pumpUntil;
using namespace editorOnScreen;

// The 100 % window is 1200 pixels wide for the 1600-unit design.
constexpr float smallestScale = 0.75f;

// These are written out by value, so they have to follow a change to the bar's colours; otherwise
// its text is not recognised as ink.
const juce::Colour barGround { 0xff0e0a0c };
const juce::Colour barLabel { 0xff8c642d };
const juce::Colour barButton { 0xffeba73a };

/** A line of text as the editor painted it, and what it should read. */
struct Sample
{
    textInk::Picture picture;
    // Empty when the wanted line could not be singled out; the test loop reports that as a
    // failure.
    juce::Rectangle<int> line;
    juce::String text;
};

/** The one line of text a picture holds. */
Sample onlyLine (textInk::Picture picture, const juce::String& text)
{
    // The lines are read before the picture is moved into the sample. None or several of them give
    // an empty rectangle, so a wrong area is not measured by chance.
    const auto lines = picture.lines();
    const auto line = lines.size() == 1 ? lines.front() : juce::Rectangle<int>();
    return { std::move (picture), line, text };
}

/** A row of the open menus, found by its text. */
juce::Component* menuRow (const juce::String& text)
{
    // A std::function, because the search calls itself by name. A component is tested before its
    // children, so the outermost match is returned.
    std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
    {
        // A row may carry its text as accessible title or as component name. A component without a
        // handler is compared by name alone.
        if (auto* handler = c.getAccessibilityHandler(); (handler != nullptr && handler->getTitle() == text) || c.getName() == text)
            return &c;

        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;

        return nullptr;
    };

    for (auto* menu : openMenus())
        if (auto* found = find (*menu))
            return found;

    return nullptr;
}

/** A menu row as its window paints it on screen. */
std::optional<Sample> menuRowSample (const juce::String& text, juce::Colour textColour)
{
    // The menu may need messages to be handled before its rows exist, so the wait pumps them. A
    // row that does not turn up gives no sample.
    if (! pumpUntil ([&text]
                     { return menuRow (text) != nullptr; },
                     guiTests::hangGuardMs))
        return std::nullopt;

    auto* row = menuRow (text);
    // The window is painted rather than the row alone, so that the ground behind the row is in the
    // picture. The row's area is therefore converted to the window's coordinates, and the scale is
    // the window's own.
    auto* window = row->getTopLevelComponent();
    const auto ground = faceplatePalette::popupBackground;
    return onlyLine ({ *window, window->getLocalArea (row, row->getLocalBounds()), window->getDesktopScaleFactor(), textColour, ground }, text);
}

juce::Colour disabledMenuText()
{
    // isInk ignores alpha and needs the colour as it ends up on screen. Half-transparent text over
    // the ground is therefore worked out as one mixed colour: 200 over 20 would come to about 110.
    return faceplatePalette::popupBackground.overlaidWith (faceplatePalette::legendColour.withMultipliedAlpha (0.5f));
}

/** A zone of the preset bar at the window's scale. */
Sample barZoneSample (EditorAtSize& open, juce::Rectangle<float> zone, const juce::String& text, juce::Colour colour)
{
    // The zone is rounded outwards to whole units: a height of 52.6 becomes 53, so no part of the
    // zone is lost.
    return onlyLine ({ open.bar(), zone.getSmallestIntegerContainer(), smallestScale, colour, barGround }, text);
}

/** The name dialog that SAVE opens on a factory preset. */
juce::AlertWindow* openNameDialog (EditorAtSize& open)
{
    // The result of the wait is not needed: if no dialog came, openAlert gives null and the
    // callers return no sample.
    open.bar().saveAs();
    pumpUntil ([]
               { return openAlert() != nullptr; },
               guiTests::hangGuardMs);
    return openAlert();
}

juce::Button* buttonOf (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* button : guiTests::childrenOfType<juce::TextButton> (alert))
        if (button->getButtonText() == text)
            return button;

    return nullptr;
}

/** A line of the name dialog's title and message, above its field. */
std::optional<Sample> dialogLine (EditorAtSize& open, size_t index, const juce::String& text)
{
    auto* alert = openNameDialog (open);
    auto* field = alert != nullptr ? alert->getTextEditor ("name") : nullptr;

    if (field == nullptr)
        return std::nullopt;

    // The area ends where the field begins, so the field's own text is no third line. Four units
    // are trimmed at the left and right, since ink running down a side would join all rows into
    // one line. The scale is asked for through Component, where the virtual function is public; an
    // override in the window still answers.
    textInk::Picture picture (*alert, alert->getLocalBounds().withBottom (field->getY()).reduced (4, 0), static_cast<juce::Component&> (*alert).getDesktopScaleFactor(),
                              faceplatePalette::legendColour, faceplatePalette::popupBackground);
    const auto lines = picture.lines();
    // An index past the last line gives an empty rectangle instead of reading outside the vector.
    const auto line = index < lines.size() ? lines[index] : juce::Rectangle<int>();
    return Sample { std::move (picture), line, text };
}

/** Nothing in the preset list is ticked. */
void noCurrentPreset (EditorAtSize& open)
{
    auto& manager = open.processor.presetManager;
    // Name and index change together under the manager's lock, so whoever else takes it does not
    // see one without the other.
    const juce::ScopedLock scope (manager.lock);
    manager.currentName = {};
    manager.currentIndex = -1;
}

struct Case
{
    const char* what;
    std::function<std::optional<Sample> (EditorAtSize&)> show;
};
} // namespace

TEST (TextInTheSmallestWindow, CapitalsAndDigitsAreSevenPixelsAndSmallLettersFiveWithNothingCut)
{
    guiTests::tolerateBareXServer();

    // The bar's zones at its design size of 1600 by 54: the group of controls starts at x 495.
    const auto aboveRule = 54.0f - 1.4f;

    const Case cases[] = {
        { "value popup", [] (EditorAtSize& open) -> std::optional<Sample>
          {
              auto& knob = open.knob ("lowFreq");
              // The value is normalised, so 1.0 is the top of the parameter's range, which the
              // popup should show as "100 Hz".
              open.processor.apvts.getParameter ("lowFreq")->setValueNotifyingHost (1.0f);
              // The event's position is relative to the knob, hence the subtraction of the knob's
              // position. No release follows, so the press is still held when the popup is
              // painted.
              knob.mouseDown (mouseAt (knob, knob.layoutKnob.centre - knob.getPosition().toFloat()));
              auto* bubble = guiTests::findChild<juce::BubbleComponent> (guiTests::faceplateOf (*open.editor));

              if (bubble == nullptr)
                  return std::nullopt;

              return onlyLine ({ *bubble, bubble->getLocalBounds(), smallestScale, faceplatePalette::selectedLegendColour, faceplatePalette::popupBackground },
                               "100 Hz");
          } },
        { "preset list item", [] (EditorAtSize& open)
          {
              // Done before the list opens. A tick in the text's colour would count as one more
              // glyph than "Default" has characters.
              noCurrentPreset (open);
              open.bar().showList();
              return menuRowSample ("Default", faceplatePalette::legendColour);
          } },
        { "preset list header", [] (EditorAtSize& open)
          {
              open.bar().showList();
              return menuRowSample ("Factory presets", faceplatePalette::selectedLegendColour);
          } },
        { "preset menu item", [] (EditorAtSize& open)
          {
              open.bar().showMenu();
              return menuRowSample ("Show presets folder", faceplatePalette::legendColour);
          } },
        { "preset menu version", [] (EditorAtSize& open)
          {
              open.bar().showMenu();
              // The row is found by its full text, so this must name the build's version;
              // otherwise the case ends as "not shown". The item is disabled, hence the mixed
              // colour.
              return menuRowSample ("Version 1.2.0 (QJV00072)", disabledMenuText());
          } },
        { "band menu item", [] (EditorAtSize& open)
          {
              open.rightClick (open.knob ("highMidGain"));
              return menuRowSample ("Make band dynamic", faceplatePalette::legendColour);
          } },
        { "PRESET", [aboveRule] (EditorAtSize& open) -> std::optional<Sample>
          { return barZoneSample (open, { 495.0f, 0.0f, 76.0f, aboveRule }, "PRESET", barLabel); } },
        { "SAVE", [aboveRule] (EditorAtSize& open) -> std::optional<Sample>
          { return barZoneSample (open, { 1009.0f, 0.0f, 58.0f, aboveRule }, "SAVE", barButton); } },
        { "dialog title", [] (EditorAtSize& open)
          { return dialogLine (open, 0, "Save preset"); } },
        { "dialog message", [] (EditorAtSize& open)
          { return dialogLine (open, 1, "Name for this preset:"); } },
        { "dialog button", [] (EditorAtSize& open) -> std::optional<Sample>
          {
              auto* alert = openNameDialog (open);
              auto* cancel = alert != nullptr ? buttonOf (*alert, "Cancel") : nullptr;

              if (cancel == nullptr)
                  return std::nullopt;

              // Two units are trimmed on each side, because a button outline in the picture could
              // join the letters or count as ink on the edge.
              return onlyLine ({ *alert, cancel->getBounds().reduced (2), static_cast<juce::Component&> (*alert).getDesktopScaleFactor(), faceplatePalette::legendColour,
                                 faceplatePalette::popupBackground },
                               "Cancel");
          } },
        { "dialog field", [] (EditorAtSize& open) -> std::optional<Sample>
          {
              auto* alert = openNameDialog (open);
              auto* field = alert != nullptr ? alert->getTextEditor ("name") : nullptr;

              if (field == nullptr)
                  return std::nullopt;

              // Typed, then left for the Save button: no caret and no selection over the text.
              field->setText ("Kick 2");
              buttonOf (*alert, "Save")->grabKeyboardFocus();
              // The field has a darker ground than the dialog around it, so its ink is judged
              // against that colour.
              return onlyLine ({ *alert, field->getBounds().reduced (2), static_cast<juce::Component&> (*alert).getDesktopScaleFactor(), faceplatePalette::selectedLegendColour,
                                 faceplatePalette::popupBackground.darker (0.6f) },
                               "Kick 2");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new editor for each case, so a parameter or preset state changed by one case does not
        // carry over to the next.
        EditorAtSize open (100);
        const auto sample = c.show (open);

        // Tells a component that did not appear from a picture without the expected line. Going on
        // with the next case lets one run report every failing text.
        if (! sample.has_value() || sample->line.isEmpty())
        {
            ADD_FAILURE() << (sample.has_value() ? "not one line of text" : "not shown");
            continue;
        }

        // Puts the measured heights into the failure message, next to the problems that the
        // comparison prints.
        SCOPED_TRACE (sample->text + ": " + textInk::heightsOf (sample->picture, sample->line));
        EXPECT_EQ (textInk::problemsOf (sample->picture, sample->line, sample->text), juce::String());
    }
}

TEST (TextInTheSmallestWindow, TheMenuButtonShowsThreeDotsOfThreePixelsInsideItsZone)
{
    guiTests::tolerateBareXServer();
    EditorAtSize open (100);
    // The zone starts where that of SAVE ends: 1009 + 58 = 1067. It is 53 units high, the 52.6
    // above the rule rounded up.
    const textInk::Picture picture (open.bar(), { 1067, 0, 38, 53 }, smallestScale, barButton, barGround);
    const auto lines = picture.lines();
    ASSERT_EQ (lines.size(), 1u);
    const auto dots = picture.glyphs (lines.front());
    // Exactly three: dots that touch would be found as fewer glyphs, and anything else in the
    // button's colour as more.
    ASSERT_EQ (dots.size(), 3u);

    for (const auto& dot : dots)
    {
        SCOPED_TRACE (dot.toString());
        // Three screen pixels are 12 picture pixels, so a dot of 11 fails with 2.75.
        EXPECT_GE (static_cast<float> (dot.getWidth()) / textInk::fineness, 3.0f);
        EXPECT_GE (static_cast<float> (dot.getHeight()) / textInk::fineness, 3.0f);
    }

    EXPECT_FALSE (picture.inkOnEdge());
}
