/*
 * Opens the editor's menus and alerts on screen and checks how they are drawn, both by asking
 * their look and feel and by counting pixels in a snapshot. The tests build an EditorAtSize, open
 * a popup through the preset bar or a knob, and pump messages until it exists before examining it.
 * Snapshots have one pixel per unit of the popup's own coordinates, so the same pixel limits serve
 * at both editor sizes, and the desktop scale is checked separately. The last test closes the
 * editor first and checks that its alert can still be drawn and dismissed.
 */
#include "EditorOnScreen.h"

#include "editor/FaceplateWidgets.h"

#include <map>

namespace
{
using brannoval::presets::PresetBar;
using guiTests::pumpMessages;
using guiTests::pumpUntil;
using namespace editorOnScreen;

// The popups' expected scale is 0.0075 times these: 100 gives 0.75 and 150 gives 1.125.
constexpr int sizePercents[] = { 100, 150 };

// Alpha is ignored. (10, 20, 30) and (12, 15, 30) differ by 2, 5 and 0, so the result is 5.
int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}

bool near (juce::Colour a, juce::Colour b)
{
    return largestChannelDifference (a, b) <= 3;
}

/** A window drawn as it shows on screen, one pixel per unit of its own coordinates. */
juce::Image snapshotOf (juce::Component& window)
{
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

// Counts pixels by their opaque colour, so differing alpha does not split a colour. On a tie the
// strict comparison keeps the lowest ARGB value, the first in the map. The image needs at least
// one pixel, or there is no entry to return.
juce::Colour mostCommonColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).withAlpha (1.0f).getARGB()];

    auto best = counts.begin();

    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;

    return juce::Colour (best->first);
}

// The tolerance of 8 per channel takes in the solid parts of glyphs and icons; edge pixels blended
// further into the background are left out.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (largestChannelDifference (image.getPixelAt (x, y), colour) <= 8)
                ++count;

    return count;
}

/** Pixels on a ring `inset` pixels inside the window's edge that are not the background: whatever
    the window draws there reaches its edge. */
int pixelsOffBackgroundOnRing (const juce::Image& image, int inset, juce::Colour background)
{
    // In a 200 by 100 image an inset of 4 gives columns 4 to 195 and rows 4 to 95. Both loops
    // visit the corners, so a corner pixel counts twice; that does not matter to a comparison with
    // 0.
    const auto ring = image.getBounds().reduced (inset);
    int count = 0;

    for (int x = ring.getX(); x < ring.getRight(); ++x)
        for (const auto y : { ring.getY(), ring.getBottom() - 1 })
            count += largestChannelDifference (image.getPixelAt (x, y), background) > 3 ? 1 : 0;

    for (int y = ring.getY(); y < ring.getBottom(); ++y)
        for (const auto x : { ring.getX(), ring.getRight() - 1 })
            count += largestChannelDifference (image.getPixelAt (x, y), background) > 3 ? 1 : 0;

    return count;
}

class FaceplatePopups : public testing::Test
{
protected:
    void SetUp() override { guiTests::tolerateBareXServer(); }
};
} // namespace

TEST_F (FaceplatePopups, MenusAreDrawnInThePaletteAndTypefaceAtTheWindowsScale)
{
    struct Case
    {
        const char* menu;
        std::function<void (EditorAtSize&)> open;
    };

    const Case cases[] = {
        { "preset list", [] (EditorAtSize& e)
          { e.bar().showList(); } },
        { "preset bar menu", [] (EditorAtSize& e)
          { e.bar().showMenu(); } },
        { "band menu", [] (EditorAtSize& e)
          { e.rightClick (e.knob ("lowGain")); } },
    };

    for (const auto percent : sizePercents)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.menu) + " at " + juce::String (percent) + "%");
            EditorAtSize open (percent);
            c.open (open);
            // A failed ASSERT leaves the whole test, so front() below is not reached with an empty
            // list.
            ASSERT_TRUE (pumpUntil ([]
                                    { return ! openMenus().empty(); },
                                    guiTests::hangGuardMs));

            auto& menu = *openMenus().front();
            auto& lookAndFeel = menu.getLookAndFeel();
            EXPECT_NE (dynamic_cast<FaceplateLookAndFeel*> (&lookAndFeel), nullptr);
            EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefaceName(), "Archivo Narrow");
            EXPECT_NEAR (menu.getDesktopScaleFactor(), 0.0075f * static_cast<float> (percent), 2.0e-3f) << "scaled as the window";

            const auto shot = snapshotOf (menu);
            EXPECT_TRUE (near (mostCommonColour (shot), faceplatePalette::popupBackground));
            EXPECT_GT (pixelsNear (shot, shot.getBounds(), faceplatePalette::legendColour), 20) << "item text";
        }
}

TEST_F (FaceplatePopups, AlertsAreDrawnInThePaletteAndTypefaceWithTheirIconInside)
{
    struct Case
    {
        const char* alert;
        std::function<void (PresetBar&)> open;
        bool hasIcon;
    };

    const Case cases[] = {
        { "name entry", [] (PresetBar& bar)
          { bar.saveAs(); },
          false },
        { "question", [] (PresetBar& bar)
          { bar.confirmDelete ({ "Mine", -1, {}, "User" }); },
          true },
        { "warning", [] (PresetBar& bar)
          { bar.report (juce::Result::fail ("Please give the preset a name.")); },
          true },
    };

    for (const auto percent : sizePercents)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.alert) + " at " + juce::String (percent) + "%");
            EditorAtSize open (percent);
            c.open (open.bar());
            ASSERT_TRUE (pumpUntil ([]
                                    { return openAlert() != nullptr; },
                                    guiTests::hangGuardMs));

            auto& alert = *openAlert();
            auto& lookAndFeel = alert.getLookAndFeel();
            EXPECT_NE (dynamic_cast<FaceplateLookAndFeel*> (&lookAndFeel), nullptr);
            EXPECT_EQ (lookAndFeel.getAlertWindowTitleFont().getTypefaceName(), "Archivo Narrow");
            EXPECT_EQ (lookAndFeel.getAlertWindowMessageFont().getTypefaceName(), "Archivo Narrow");
            // Asked through Component, where the function is public and virtual, so an override in
            // the alert still answers.
            EXPECT_NEAR (static_cast<juce::Component&> (alert).getDesktopScaleFactor(), 0.0075f * static_cast<float> (percent), 2.0e-3f);

            for (auto* button : guiTests::childrenOfType<juce::TextButton> (alert))
                EXPECT_EQ (lookAndFeel.getTextButtonFont (*button, button->getHeight()).getTypefaceName(), "Archivo Narrow");

            const auto shot = snapshotOf (alert);
            EXPECT_TRUE (near (mostCommonColour (shot), faceplatePalette::popupBackground));
            // Text, icon or buttons too large for the window would cross this ring. The four
            // pixels outside it are not looked at, so a border there does not count.
            EXPECT_EQ (pixelsOffBackgroundOnRing (shot, 4, faceplatePalette::popupBackground), 0) << "nothing reaches the edge";
            EXPECT_GT (pixelsNear (shot, shot.getBounds(), faceplatePalette::legendColour), 20) << "text";

            if (c.hasIcon)
            {
                // Looks at the leftmost 80 columns only, with a limit ten times that for text, so
                // that a stray letter there is not taken for the icon.
                EXPECT_GT (pixelsNear (shot, { 0, 0, 80, shot.getHeight() }, faceplatePalette::legendColour), 200) << "the icon";
            }
        }
}

TEST_F (FaceplatePopups, TheNameFieldIsABoxedFieldInTheTypeface)
{
    EditorAtSize open (100);
    open.bar().saveAs();
    ASSERT_TRUE (pumpUntil ([]
                            { return openAlert() != nullptr; },
                            guiTests::hangGuardMs));

    auto& alert = *openAlert();
    auto* field = alert.getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getFont().getTypefaceName(), "Archivo Narrow");

    // Each side of the field is drawn, not only a line under it.
    const auto shot = snapshotOf (alert);
    // The field's bounds are in the alert's coordinates, which are also the snapshot's pixels, so
    // they index the image directly.
    const auto box = field->getBounds();
    const auto middle = box.getCentreY();

    // Samples the left, right and top sides at their midpoints; getRight() is one past the last
    // column, hence the minus one.
    for (const auto& side : { juce::Point<int> (box.getX(), middle), juce::Point<int> (box.getRight() - 1, middle),
                              juce::Point<int> (box.getCentreX(), box.getY()) })
    {
        SCOPED_TRACE (side.toString());
        const auto edge = shot.getPixelAt (side.x, side.y);
        EXPECT_TRUE (near (edge, faceplatePalette::buttonBorder) || near (edge, faceplatePalette::legendColour)) << edge.toDisplayString (false);
    }
}

TEST_F (FaceplatePopups, AnAlertLeftOpenWhenTheEditorClosesIsStillDrawnAndClosed)
{
    auto open = std::make_unique<EditorAtSize> (100);
    open->bar().confirmDelete ({ "Mine", -1, {}, "User" });
    ASSERT_TRUE (pumpUntil ([]
                            { return openAlert() != nullptr; },
                            guiTests::hangGuardMs));

    // Destroys the editor while its alert is open; the EditorAtSize around it lives on. Pumping
    // lets messages posted by the closing run before the alert is looked up again.
    open->editor = nullptr;
    pumpMessages();

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (dynamic_cast<FaceplateLookAndFeel*> (&alert->getLookAndFeel()), nullptr) << "the framework's look, not a closed editor's";
    // Drawing the snapshot calls the alert's look and feel, so it would use a destroyed one if the
    // alert still referred to the editor's.
    EXPECT_TRUE (snapshotOf (*alert).isValid());

    // triggerClick() posts the click instead of running it at once, so the alert can close only
    // while messages are pumped.
    for (auto* button : guiTests::childrenOfType<juce::TextButton> (*alert))
        if (button->getButtonText() == "Cancel")
            button->triggerClick();

    EXPECT_TRUE (pumpUntil ([]
                            { return openAlert() == nullptr; },
                            guiTests::hangGuardMs));
}
