/*
 * Checks which zone of the preset bar a point falls in, what the painted name line looks like, and
 * what clicks do to the preset manager, the preset files and the dialogs. Painting tests take a
 * snapshot at double scale and measure the ink in it, so positions are known to half a unit. Click
 * tests press fixed points of the 1600 by 54 design size and then read the manager. The modified
 * mark reaches the bar through its poll, so a test that changes a parameter waits for a poll
 * before it looks for the mark.
 */
#include "PresetBarSupport.h"

#include "editor/FaceplateResources.h"
#include "editor/PluginEditor.h"
#include "presets/TipsPanel.h"

#include <clocale>
#include <csignal>

#include <fontconfig/fontconfig.h>

#include <sys/resource.h>

using namespace presetBarTesting;

namespace
{
const juce::Colour boxFill { 0xff100b0d };
const juce::Colour nameColour { 0xffecd6aa };
const juce::Colour prefixColour { 0xff8c642d };
constexpr float snapshotScale = 2.0f;
// The name text area at the design size: x 625 to 949, y 9.3 to 43.3.
constexpr float nameLeft = 625.0f, nameRight = 949.0f, nameCentre = 787.0f;

// Compares channel by channel and ignores alpha. The name and prefix colours are 96 apart in red
// (236 and 140), more than twice the default tolerance of 24, so no pixel can count as both.
bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** Where the name line left its ink inside the display box, in bar units. */
struct NameInk
{
    // The limits start the wrong way round, so the first inked pixel sets both sides. Without ink,
    // right stays below left and any() is false; centre() means nothing then.
    float left = 1.0e9f, right = -1.0f, top = 1.0e9f;
    int namePixels = 0, prefixPixels = 0;
    float prefixRight = -1.0f, nameLeftmost = 1.0e9f;

    float centre() const { return (left + right) / 2.0f; }
    bool any() const { return right >= left; }
};

NameInk nameInkOf (PresetBar& bar)
{
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, snapshotScale);
    NameInk ink;

    // The columns reach 20 pixels, or 10 units, past the name area on both sides, so that text
    // running over its edges is measured instead of cut off. The rows stay inside the box, clear
    // of its top and bottom edges.
    for (int y = juce::roundToInt (11.0f * snapshotScale); y < juce::roundToInt (42.0f * snapshotScale); ++y)
        for (int x = juce::roundToInt (nameLeft * snapshotScale) - 20; x < juce::roundToInt (nameRight * snapshotScale) + 20; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto unitX = static_cast<float> (x) / snapshotScale;

            // A wider tolerance than for the text colours: the faintest smoothed edges of a letter
            // still pass as background and don't stretch the measured line.
            if (! near (pixel, boxFill, 40))
            {
                ink.left = juce::jmin (ink.left, unitX);
                ink.right = juce::jmax (ink.right, unitX);
                ink.top = juce::jmin (ink.top, static_cast<float> (y) / snapshotScale);
            }

            if (near (pixel, nameColour))
            {
                ++ink.namePixels;
                ink.nameLeftmost = juce::jmin (ink.nameLeftmost, unitX);
            }

            if (near (pixel, prefixColour))
            {
                ++ink.prefixPixels;
                ink.prefixRight = juce::jmax (ink.prefixRight, unitX);
            }
        }

    return ink;
}

/** The name text area's pixels while a user preset of this name is current. */
juce::Image nameAreaShowing (PresetBar& bar, PresetManager& manager, const juce::String& name)
{
    {
        // The lock covers the three fields together and is released before the bar paints. Index
        // -1 and an empty file keep the preset that was current before from standing beside the
        // new name.
        const juce::ScopedLock scope (manager.lock);
        manager.currentName = name;
        manager.currentIndex = -1;
        manager.currentFile = juce::File();
    }

    // The name area in whole units, 324 by 35, which gives an image of 648 by 70 pixels.
    return bar.createComponentSnapshot ({ 625, 9, 324, 35 }, true, snapshotScale);
}

// An exact comparison without tolerance. It suits images drawn by the same bar in the same run,
// where equal text gives equal pixels.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Asks fontconfig for fonts whose character set covers the whole text. One font has to have all
// the letters; two fonts with half of them each don't count.
bool systemHasAFontFor (const juce::String& text)
{
    auto* charset = FcCharSetCreate();

    for (auto character = text.getCharPointer(); ! character.isEmpty();)
        FcCharSetAddChar (charset, static_cast<FcChar32> (character.getAndAdvance()));

    auto* pattern = FcPatternCreate();
    FcPatternAddCharSet (pattern, FC_CHARSET, charset);
    auto* objects = FcObjectSetBuild (FC_FAMILY, nullptr);
    auto* fonts = FcFontList (nullptr, pattern, objects);
    // The answer is taken before the font set is freed. The pattern holds its own reference to the
    // character set, so both are released below.
    const auto found = fonts != nullptr && fonts->nfont > 0;

    if (fonts != nullptr)
        FcFontSetDestroy (fonts);

    FcObjectSetDestroy (objects);
    FcPatternDestroy (pattern);
    FcCharSetDestroy (charset);
    return found;
}

// Measures with the point height and letter spacing that the expectations assume for the name
// line, so a change of either in the bar has to be made here too. The last argument of
// getBoundingBox counts white space, which matters for texts that end in a space, such as the
// prefix.
float widthInNameFont (const juce::String& text)
{
    auto font = juce::Font (faceplateResources::makeTypeface()).withPointHeight (14.0f);
    font.setExtraKerningFactor (0.12f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

using PresetBarZones = PresetBarFixture;

// Half-open zones: left and top edges belong to a zone, right and bottom edges do not.
TEST_F (PresetBarZones, HitTestAtTheDesignSize)
{
    struct Case
    {
        float x, y;
        int zone;
        const char* what;
    };

    // Edges are probed a hundredth of a unit to either side. Across, the box runs from 587 to 987:
    // 34 units for the previous arrow, 332 for the name and 34 for the next arrow. SAVE and the
    // menu button touch at 1067, so there is no gap between them.
    const Case cases[] = {
        { 530.0f, 26.0f, PresetBar::noZone, "the PRESET label" },
        { 587.0f, 9.31f, PresetBar::previousZone, "display box's top-left corner" },
        { 586.99f, 26.0f, PresetBar::noZone, "just left of the box" },
        { 600.0f, 9.29f, PresetBar::noZone, "just above the box" },
        { 600.0f, 43.29f, PresetBar::previousZone, "bottom row of the box" },
        { 600.0f, 43.31f, PresetBar::noZone, "just below the box" },
        { 620.99f, 26.0f, PresetBar::previousZone, "previous arrow's right edge" },
        { 621.0f, 26.0f, PresetBar::nameZone, "name starts 34 units into the box" },
        { 952.99f, 26.0f, PresetBar::nameZone, "name's right edge" },
        { 953.0f, 26.0f, PresetBar::nextZone, "next arrow" },
        { 986.99f, 26.0f, PresetBar::nextZone, "next arrow's right edge" },
        { 987.0f, 26.0f, PresetBar::noZone, "gap after the box" },
        { 1008.99f, 26.0f, PresetBar::noZone, "gap before SAVE" },
        { 1009.0f, 0.0f, PresetBar::saveZone, "SAVE's top-left corner" },
        { 1066.99f, 52.59f, PresetBar::saveZone, "SAVE's bottom-right corner" },
        { 1030.0f, 52.61f, PresetBar::noZone, "the bottom rule under SAVE" },
        { 1067.0f, 26.0f, PresetBar::menuZone, "menu button" },
        { 1104.99f, 26.0f, PresetBar::menuZone, "menu button's right edge" },
        { 1105.0f, 26.0f, PresetBar::noZone, "after the group" },
        { 1547.99f, 26.0f, PresetBar::noZone, "just left of the help column" },
        { 1548.0f, 26.0f, PresetBar::helpZone, "help column 9 units left of the circle" },
        { 1568.0f, 1.0f, PresetBar::helpZone, "help column above the circle" },
        { 1587.99f, 26.0f, PresetBar::helpZone, "help column 9 units right of the circle" },
        { 1588.0f, 26.0f, PresetBar::noZone, "right margin" },
        { 1568.0f, -0.01f, PresetBar::noZone, "above the bar" },
        { 1568.0f, 53.0f, PresetBar::noZone, "the rule under the help circle" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bar->zoneAt ({ c.x, c.y }), c.zone) << c.what << " at " << c.x << ", " << c.y;
}

TEST_F (PresetBarZones, GroupStaysCentredAtAnotherSize)
{
    // The group is 610 units wide and keeps its size: (800 - 610) / 2 = 95, and the box starts 92
    // further on, at 187. The rule lies 1.4 above the bottom edge, and the box, 34 high, is
    // centred above it: (38.6 - 34) / 2 = 2.3. The help column keeps its distance from the right
    // edge instead, from 800 - 52 = 748 to 800 - 12 = 788.
    bar->setBounds (0, 0, 800, 40); // x0 = 95, rule at 38.6, box top 2.3

    struct Case
    {
        float x, y;
        int zone;
    };

    const Case cases[] = { { 187.0f, 2.31f, PresetBar::previousZone }, { 186.99f, 20.0f, PresetBar::noZone }, { 221.0f, 20.0f, PresetBar::nameZone }, { 553.0f, 20.0f, PresetBar::nextZone }, { 609.0f, 38.5f, PresetBar::saveZone }, { 609.0f, 38.7f, PresetBar::noZone }, { 667.0f, 20.0f, PresetBar::menuZone }, { 748.0f, 20.0f, PresetBar::helpZone }, { 788.0f, 20.0f, PresetBar::noZone } };

    for (const auto& c : cases)
        EXPECT_EQ (bar->zoneAt ({ c.x, c.y }), c.zone) << c.x << ", " << c.y;
}

using PresetBarPainting = PresetBarFixture;

TEST_F (PresetBarPainting, NoPresetShowsACentredDash)
{
    {
        const juce::ScopedLock scope (manager.lock);
        manager.currentName = {};
        manager.currentIndex = -1;
    }

    const auto ink = nameInkOf (*bar);
    ASSERT_TRUE (ink.any());
    EXPECT_NEAR (ink.centre(), nameCentre, 2.0f);
    // A width below 20 units rules out a leftover name or category beside the dash.
    EXPECT_LT (ink.right - ink.left, 20.0f) << "one dash, nothing else";
    EXPECT_GT (ink.namePixels, 0);
    EXPECT_EQ (ink.prefixPixels, 0);
}

TEST_F (PresetBarPainting, FactoryPresetWithItsCategoryOnOneCentredLine)
{
    manager.loadFactory (1); // Kick, in Drums
    const auto ink = nameInkOf (*bar);

    ASSERT_TRUE (ink.any());
    EXPECT_GT (ink.prefixPixels, 0) << "DRUMS · in the darker colour";
    EXPECT_GT (ink.namePixels, 0);
    EXPECT_LT (ink.prefixRight, ink.nameLeftmost) << "the prefix comes first";
    // The centre is that of the whole line, prefix and name together, not of the name alone.
    EXPECT_NEAR (ink.centre(), nameCentre, 2.5f);
}

TEST_F (PresetBarPainting, PresetsWithoutCategoryShowTheirNameAlone)
{
    manager.loadFactory (0);
    const auto factoryInk = nameInkOf (*bar);
    EXPECT_EQ (factoryInk.prefixPixels, 0) << "Default has no category";
    EXPECT_NEAR (factoryInk.centre(), nameCentre, 2.0f);

    // Saving also makes the new preset the current one, so the next snapshot shows it without a
    // load.
    saveUserPreset ("mine");
    const auto userInk = nameInkOf (*bar);
    EXPECT_EQ (userInk.prefixPixels, 0);
    // The tolerance is just over one snapshot pixel, which is half a unit.
    EXPECT_NEAR (userInk.top, factoryInk.top, 0.6f) << "drawn in capitals, as tall as DEFAULT";
}

TEST_F (PresetBarPainting, ModifiedMarkFollowsWithinThePoll)
{
    manager.loadFactory (1);
    // The poll has to see the unmodified preset first, so that the mark's later appearance is a
    // change from a known state.
    ASSERT_TRUE (waitForBarPoll());
    const auto clean = nameInkOf (*bar);

    setParameter ("inputGain", 0.8f);
    // This snapshot repaints the bar, so it shows that painting alone doesn't look for the change.
    EXPECT_NEAR (nameInkOf (*bar).right, clean.right, 0.6f) << "nothing changes before the poll";

    ASSERT_TRUE (waitForBarPoll());
    EXPECT_TRUE (bar->lastModified);
    const auto marked = nameInkOf (*bar);
    // The mark's width is the difference of two whole lines, so the space and the letter spacing
    // before it are counted. A centred line grows equally both ways: a mark 12 units wide would
    // move each end by 6.
    const auto markWidth = widthInNameFont ("DRUMS \xc2\xb7 KICK *") - widthInNameFont ("DRUMS \xc2\xb7 KICK");
    EXPECT_NEAR (marked.right - clean.right, markWidth / 2.0f, 2.0f) << "the line grows by \" *\" and stays centred";
    EXPECT_NEAR (clean.left - marked.left, markWidth / 2.0f, 2.0f);

    // The default value is what the Kick preset holds for this parameter. If that preset ever sets
    // another input gain, the mark stays and the value here has to follow.
    setParameter ("inputGain", processor.apvts.getParameter ("inputGain")->getDefaultValue());
    ASSERT_TRUE (waitForBarPoll());
    EXPECT_FALSE (bar->lastModified) << "moving it back clears the mark";
    EXPECT_NEAR (nameInkOf (*bar).right, clean.right, 0.6f);
}

TEST_F (PresetBarPainting, PollPicksUpANameChangedBehindTheBarsBack)
{
    ASSERT_TRUE (waitForBarPoll());
    EXPECT_EQ (bar->lastName, "Default");

    manager.loadFactory (2); // as a host program change would, without onChange
    ASSERT_TRUE (waitForBarPoll());
    EXPECT_EQ (bar->lastName, "Snare");
    EXPECT_FALSE (bar->lastModified);
}

TEST_F (PresetBarPainting, LongNamesDropThePrefixAndStayInTheNameArea)
{
    const juce::String medium = "Glue For The Whole Drum Kit Bus";
    const juce::String endless = "An Endless Name That Could Never Fit Into The Preset Display Box At All";
    const auto prefixWidth = widthInNameFont ("DRUMS \xc2\xb7 ");
    // These checks guard the test itself: the name area is 324 units wide, and the medium name
    // must fit it alone but not with its prefix, while the endless one must be too long even at
    // three quarters of its width. With another typeface or size the names may need changing.
    ASSERT_GT (prefixWidth + widthInNameFont (medium.toUpperCase()), 324.0f);
    ASSERT_LT (widthInNameFont (medium.toUpperCase()), 324.0f);
    ASSERT_GT (widthInNameFont (endless.toUpperCase()) * 0.75f, 324.0f);

    // A second manager on the same processor, with presets made for this test. The bar on it is
    // declared later and so is destroyed first, while its manager still exists.
    PresetManager custom (processor.apvts, manager.version, manager.migrate, manager.productName, {},
                          { { "Default", {}, {}, {} }, { "Kick", {}, "Drums", {} }, { medium, {}, "Drums", {} }, { endless, {}, "Drums", {} } });
    PresetBar customBar (custom, faceplateResources::makeTypeface());
    customBar.setBounds (0, 0, 1600, 54);

    custom.loadFactory (1);
    EXPECT_GT (nameInkOf (customBar).prefixPixels, 0) << "a short name keeps its prefix";

    custom.loadFactory (2);
    const auto mediumInk = nameInkOf (customBar);
    EXPECT_EQ (mediumInk.prefixPixels, 0);
    EXPECT_NEAR (mediumInk.centre(), nameCentre, 2.0f);
    // Ink is a little narrower than the measured width, which includes the space around the
    // letters, hence the 6 units of slack. A squeezed line would fall below that.
    EXPECT_GT (mediumInk.right - mediumInk.left, widthInNameFont (medium.toUpperCase()) - 6.0f) << "fits unsqueezed";

    custom.loadFactory (3);
    const auto endlessInk = nameInkOf (customBar);
    EXPECT_EQ (endlessInk.prefixPixels, 0);
    // Half a unit is one snapshot pixel, allowed for smoothing at the edges.
    EXPECT_GE (endlessInk.left, nameLeft - 0.5f);
    EXPECT_LE (endlessInk.right, nameRight + 0.5f);
    EXPECT_GT (endlessInk.right - endlessInk.left, 300.0f) << "squeezed and cut, filling the area";
}

// Letters the embedded typeface lacks would all be the same box, so the same letters in another
// order would look alike.
TEST_F (PresetBarPainting, NamesInOtherScriptsShowTheirLetters)
{
    // The bytes have to be named as UTF-8, because juce::String takes a plain char pointer as
    // ASCII.
    const auto utf8 = [] (const char* text)
    { return juce::String (juce::CharPointer_UTF8 (text)); };
    const std::pair<juce::String, juce::String> anagrams[] {
        { utf8 ("\xd0\x92\xd0\xbe\xd0\xba\xd0\xb0\xd0\xbb"), utf8 ("\xd0\x9b\xd0\xb0\xd0\xb2\xd0\xbe\xd0\xba") },
        { utf8 ("\xc5\x81\xc3\xb3\x64\xc5\xba"), utf8 ("\xc5\xb9\xc3\xb3\x64\xc5\x82") },
        { utf8 ("\xe3\x83\x9c\xe3\x83\xbc\xe3\x82\xab\xe3\x83\xab"), utf8 ("\xe3\x82\xab\xe3\x83\xab\xe3\x83\x9c\xe3\x83\xbc") },
    };

    // A single space gives the empty name area to compare with, without the dash that a missing
    // name would show.
    const auto blank = nameAreaShowing (*bar, manager, " ");

    for (const auto& [name, anagram] : anagrams)
    {
        SCOPED_TRACE (name);

        if (! systemHasAFontFor (name))
        {
            ADD_FAILURE() << "no font on this system has these letters; tools/install-dependencies.sh installs one";
            continue;
        }

        // Two checks are needed: a difference from the blank area shows that something was drawn,
        // and a difference from the anagram shows that the letters can be told apart.
        const auto shown = nameAreaShowing (*bar, manager, name);
        EXPECT_FALSE (samePixels (shown, blank));
        EXPECT_FALSE (samePixels (shown, nameAreaShowing (*bar, manager, anagram)));
    }
}

TEST_F (PresetBarPainting, NamesAreUpperCasedWhateverTheLocaleAndStayOnOneLine)
{
    // In the "C" locale the C library's case mapping may leave accented letters as they are, so
    // this is where a bar relying on it would show lower case.
    ASSERT_NE (std::setlocale (LC_ALL, "C"), nullptr);
    const auto utf8 = [] (const char* text)
    { return juce::String (juce::CharPointer_UTF8 (text)); };

    // A control character turns into one space apiece, and runs are not merged: the return, line
    // feed and tab in the last pair give three spaces.
    const std::pair<juce::String, juce::String> alike[] {
        { utf8 ("\xc3\xb3scar \xc3\xa9t\xc3\xa9"), utf8 ("\xc3\x93SCAR \xc3\x89T\xc3\x89") },
        { "Kick\nSnare", "KICK SNARE" },
        { "Kick\r\n\tSnare", "KICK   SNARE" },
    };

    for (const auto& [name, shownAs] : alike)
    {
        SCOPED_TRACE (name);
        // Each call sets its name and returns a picture of its own, so it doesn't matter which of
        // the two runs first.
        EXPECT_TRUE (samePixels (nameAreaShowing (*bar, manager, name), nameAreaShowing (*bar, manager, shownAs)));
    }
}

using PresetBarClicks = PresetBarFixture;

TEST_F (PresetBarClicks, ArrowsStepThroughTheList)
{
    const auto middleOfPrevious = juce::Point<float> (604.0f, 26.0f), middleOfNext = juce::Point<float> (970.0f, 26.0f);
    // The user folder starts empty, so this preset is the one entry after the factory programs and
    // therefore the last in the list.
    saveUserPreset ("zz last");
    manager.loadFactory (0);
    // Starts the count after the setup, so that it holds the clicks' changes alone.
    changes = 0;

    click (*bar, middleOfNext);
    EXPECT_EQ (currentName(), "Kick");
    EXPECT_EQ (changes, 1);

    // From Kick the first click goes back to Default and the second wraps round, which brings the
    // count from 1 to 3.
    click (*bar, middleOfPrevious);
    click (*bar, middleOfPrevious);
    EXPECT_EQ (currentName(), "zz last") << "back from Default wraps to the last entry";
    EXPECT_EQ (changes, 3);

    click (*bar, middleOfNext);
    EXPECT_EQ (currentName(), "Default") << "forward from the last entry wraps to the first";
}

TEST_F (PresetBarClicks, WithNoPresetTheArrowsStartAtEitherEnd)
{
    saveUserPreset ("only one");
    // Saving made "only one" current, file included, so name, file and index are all reset. With
    // one of them left, the arrows could still find a place in the list to start from.
    const auto clear = [this]
    {
        const juce::ScopedLock scope (manager.lock);
        manager.currentName = {};
        manager.currentFile = juce::File();
        manager.currentIndex = -1;
    };

    clear();
    click (*bar, { 970.0f, 26.0f });
    EXPECT_EQ (currentName(), "Default");

    clear();
    click (*bar, { 604.0f, 26.0f });
    EXPECT_EQ (currentName(), "only one");
}

TEST_F (PresetBarClicks, PressesThatBecomeDragsAndClicksOffTheControlsDoNothing)
{
    // One point on each control: next, previous, name, SAVE and menu. The drag starts 30 units to
    // the left, which for the name is (770, 38), still in the same zone. That case shows that the
    // movement itself cancels the click, not just a release in another zone.
    const juce::Point<float> places[] = { { 970.0f, 26.0f }, { 604.0f, 26.0f }, { 800.0f, 26.0f }, { 1030.0f, 26.0f }, { 1080.0f, 26.0f } };

    for (const auto place : places)
        click (*bar, place, true);

    click (*bar, { 530.0f, 26.0f });  // the PRESET label
    click (*bar, { 1300.0f, 26.0f }); // a gap
    // Gives a dialog or menu opened by a late message the chance to appear before the checks.
    pumpMessages();

    EXPECT_EQ (currentName(), "Default");
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (modalAlert(), nullptr) << "no dialog opened";
    // The call closes open menus and returns whether there were any, so it serves as the test for
    // one.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "no menu opened";
}

TEST_F (PresetBarClicks, NameAndMenuButtonOpenTheirMenus)
{
    click (*bar, { 800.0f, 26.0f });
    // Dismissing also clears the screen for the next click, so the second result can't come from
    // the first menu.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the preset list";
    click (*bar, { 1080.0f, 26.0f });
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the preset menu";
    // Lets the dismissed menus finish while the bar they were opened from still exists.
    pumpMessages();
}

TEST_F (PresetBarClicks, SaveOnAFactoryPresetAsksForAName)
{
    manager.loadFactory (1);
    setParameter ("inputGain", 0.8f); // a modified factory preset takes the same path

    click (*bar, { 1030.0f, 26.0f });

    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    // The name of an alert window is its title. The window is left open here; the fixture's
    // destructor closes it.
    EXPECT_EQ (alert->getName(), "Save preset");
    ASSERT_NE (alert->getTextEditor ("name"), nullptr);
    EXPECT_EQ (alert->getTextEditorContents ("name"), "") << "nothing offered to overwrite";
    EXPECT_EQ (buttonTextsOf (*alert), juce::StringArray ("Save", "Cancel"));
    EXPECT_EQ (currentName(), "Kick");
}

TEST_F (PresetBarClicks, SaveOnAUserPresetOverwritesItsFileWithoutAQuestion)
{
    const auto file = saveUserPreset ("Mine");
    setParameter ("inputGain", 0.8f);
    // Reset because the setup above may have counted changes of its own.
    changes = 0;

    click (*bar, { 1030.0f, 26.0f });
    pumpMessages();

    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_TRUE (alerts().empty()) << "a successful save shows nothing";
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (manager.isModified());

    // Reads the file back from disk, so the check doesn't rest on what the manager believes it
    // saved.
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    auto* inputGain = xml->getChildByName ("Parameters")->getChildByAttribute ("id", "inputGain");
    ASSERT_NE (inputGain, nullptr);
    // The file holds the value in the parameter's own units, so the normalised 0.8 is converted
    // before comparing.
    EXPECT_NEAR (inputGain->getDoubleAttribute ("value"), processor.apvts.getParameter ("inputGain")->convertFrom0to1 (0.8f), 1.0e-3);
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 1) << "one file, rewritten";
}

TEST_F (PresetBarClicks, SaveOnAUserPresetWhoseFileIsGoneAsksForAName)
{
    // The file goes away behind the manager's back, while the preset is still the current one.
    saveUserPreset ("Gone").deleteFile();

    click (*bar, { 1030.0f, 26.0f });

    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save preset");
    EXPECT_EQ (alert->getTextEditorContents ("name"), "");
}

TEST_F (PresetBarClicks, SaveOnAUserPresetWritesItsOwnFileWhateverItsName)
{
    // Three bytes in UTF-8, so 70 of them make a name of 210 bytes: long, but within the 255 bytes
    // that common Linux file systems allow.
    const auto euro = juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"));

    // Names a file manager allows but the name cleaning would change, and a factory preset's name.
    for (const auto& name : { juce::String ("Kick, tight"), juce::String ("My:Vox"), juce::String (" padded"),
                              juce::String::repeatedString (euro, 70), juce::String ("Kick") })
    {
        SCOPED_TRACE (name);
        // Each round starts with an empty folder, otherwise the file count below would include
        // earlier names.
        userFolder().deleteRecursively();
        setParameter ("inputGain", 0.5f);
        const auto file = userFolder().getChildFile (name + PresetManager::fileExtension);
        // The file is saved under a plain name and then renamed, because saving under the wanted
        // name would run it through the cleaning. Its content still says "Seed" at this point.
        ASSERT_TRUE (saveUserPreset ("Seed").moveFileTo (file));
        // Makes another preset current, so that the load below has to bring the renamed file back.
        // It is also the second file in the count further down.
        saveUserPreset ("Other");
        ASSERT_TRUE (manager.loadFile (file));
        // Differs from the 0.5 stored in the file, so the value read back shows that the click
        // wrote it.
        setParameter ("inputGain", 0.8f);
        changes = 0;

        click (*bar, { 1030.0f, 26.0f });
        pumpMessages();

        EXPECT_EQ (modalAlert(), nullptr);
        EXPECT_TRUE (alerts().empty()) << "no question and no report";
        EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 2) << "no file added";

        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        // "Seed" has been replaced: the name written is the one taken from the file.
        EXPECT_EQ (xml->getStringAttribute ("name"), name);
        auto* inputGain = xml->getChildByName ("Parameters")->getChildByAttribute ("id", "inputGain");
        ASSERT_NE (inputGain, nullptr);
        EXPECT_NEAR (inputGain->getDoubleAttribute ("value"), processor.apvts.getParameter ("inputGain")->convertFrom0to1 (0.8f), 1.0e-3);

        EXPECT_EQ (currentName(), name);
        EXPECT_EQ (manager.currentUserFile(), file);
        EXPECT_FALSE (manager.isModified());
        EXPECT_EQ (changes, 1);
    }
}

TEST_F (PresetBarClicks, SaveReportsAFailedWrite)
{
    const auto file = saveUserPreset ("Mine");
    setParameter ("inputGain", 0.8f);

    // Even for a privileged user, a file size limit makes the write fail.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previousLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previousLimit), 0);
    rlimit tinyLimit = previousLimit;
    // Lowers the soft limit alone. The hard limit stays, so the old value can be set again without
    // privileges.
    tinyLimit.rlim_cur = 64;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &tinyLimit), 0);

    click (*bar, { 1030.0f, 26.0f });

    // The limit holds for the whole process, so it is lifted right after the click, before the
    // test framework or a later test writes a file.
    setrlimit (RLIMIT_FSIZE, &previousLimit);
    std::signal (SIGXFSZ, previousHandler);

    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (alerts()[0].title, "Preset");
    EXPECT_EQ (alerts()[0].message, "Couldn't save " + file.getFullPathName() + ": File too large.");
    EXPECT_EQ (alerts()[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alerts()[0].buttons, juce::StringArray ("OK"));
    EXPECT_TRUE (manager.isModified()) << "nothing was saved";
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
}

TEST_F (PresetBarClicks, HelpOpensOneOverlayOverTheWholeEditor)
{
    juce::Component editor;
    editor.setSize (1200, 580);
    editor.addAndMakeVisible (*bar);
    // The scale an editor of 1200 by 580 gives a faceplate of 1600 by 774: 0.75 across and about
    // 0.749 down.
    bar->setTransform (juce::AffineTransform::scale (0.75f, 580.0f / 774.0f));

    click (*bar, { 1568.0f, 26.0f });
    ASSERT_NE (bar->tipsPanel, nullptr);
    // The last child is the one painted in front.
    EXPECT_EQ (editor.getChildren().getLast(), bar->tipsPanel.get()) << "on top of everything";
    EXPECT_TRUE (bar->tipsPanel->isVisible());
    // The panel's own bounds are in design units. With the transform applied, the 1600 by 774
    // become the editor's 1200 by 580, which the next check confirms.
    EXPECT_EQ (bar->tipsPanel->getBounds(), juce::Rectangle<int> (0, 0, 1600, 774));
    EXPECT_EQ (bar->tipsPanel->getBoundsInParent(), editor.getLocalBounds());

    // The click is addressed to the bar itself, so it gets there although the overlay now lies on
    // top.
    click (*bar, { 1568.0f, 26.0f });
    int panels = 0;

    for (auto* child : editor.getChildren())
        panels += dynamic_cast<PresetBar::TipsPanel*> (child) != nullptr ? 1 : 0;

    EXPECT_EQ (panels, 1) << "a second click replaces the overlay";

    // The fixture owns the bar, which outlives this local editor, so it is taken out before the
    // editor is destroyed.
    editor.removeChildComponent (bar.get());
}

TEST_F (PresetBarClicks, HelpWithoutAParentDoesNothing)
{
    // In the fixture the bar stands alone, so there is no editor for an overlay to cover.
    click (*bar, { 1568.0f, 26.0f });
    EXPECT_EQ (bar->tipsPanel, nullptr);
}

TEST (PresetBarInEditor, TopStripScaledWithTheFaceplate)
{
    // Declared before the editor so that it is destroyed after it; an editor must not outlive its
    // processor.
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    PresetBar* bar = nullptr;

    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<PresetBar*> (child))
            bar = found;

    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (bar->isVisible());
    // The bar's own bounds stay at the design size whatever the editor's size; the scaling below
    // shows in its bounds within the parent.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 0, 1600, 54));
    EXPECT_EQ (bar->versionLine, "Version 1.2.0 (QJV00072)");
    EXPECT_EQ (bar->manager, &processor.presetManager);

    editor->setSize (1200, 580);
    const auto onScreen = bar->getBoundsInParent();
    EXPECT_EQ (onScreen.getWidth(), 1200);
    // 54 * 580 / 774 is about 40.5, and bounds are whole numbers, hence the tolerance of 1.
    EXPECT_NEAR (onScreen.getHeight(), 54.0 * 580.0 / 774.0, 1.0);
    // Index 0 is the rearmost child, so a higher one means that the bar is painted over it.
    EXPECT_GT (editor->getIndexOfChildComponent (bar), 0) << "above the faceplate";
}
