/*
 * Checks the editor's window as a whole: when its art is decoded, how the faceplate is placed and
 * scaled, its look and feel, and what it paints. Most tests use a fixture that fixes the window at
 * 1600 by 774, so one design unit is one pixel and positions can be compared directly. The
 * painting test takes a snapshot and compares plain spots of the panel with the source art, after
 * passing that art through a separate calculation of the light in the helpers below.
 */
#include "editor/FaceplateWidgets.h"
#include "editor/PluginEditor.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
using guiTests::findChild;

// The strip above the faceplate: 774 units of window height less the 720 of the faceplate. Add it
// to a faceplate y to get a y in the editor.
constexpr int barHeight = 54;

class EditorWindow : public testing::Test
{
protected:
    // These tests look at the design drawn one to one; the size the window opens at is the
    // window-size tests' concern.
    EditorWindow() { editor->setSize (1600, 774); }

    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };

    juce::Component& faceplate()
    {
        auto* found = findChild<DruskStripAudioProcessorEditor::Faceplate> (*editor);
        EXPECT_NE (found, nullptr);
        return *found;
    }
};

/** The room light over the panel, worked out by hand for one point of the faceplate. */
juce::Colour underRoomLight (juce::Colour panel, float x, float y)
{
    // The steps run in the order glow, then darkening. At (1530.5, 711.5) the glow is already
    // zero, being more than 768 units from its centre. The vignette is at 0.859 of its radius and
    // takes away about 30 %, and the bottom shade takes about 21 %, so roughly 0.55 of the panel's
    // light is left.
    const float w = 1600.0f, h = 720.0f;
    float r = panel.getFloatRed(), g = panel.getFloatGreen(), b = panel.getFloatBlue();

    const auto glowT = juce::jlimit (0.0f, 1.0f, juce::Point<float> (x, y).getDistanceFrom ({ 0.5f * w, -0.15f * h }) / (0.48f * w));
    // The glow blends towards a warm colour, with a strength of 19 / 255 at its centre that falls
    // evenly to nothing at its radius.
    const auto glow = (0x13 / 255.0f) * (1.0f - glowT);
    r += (1.0f - r) * glow;
    g += (0xe2 / 255.0f - g) * glow;
    b += (0xb0 / 255.0f - b) * glow;

    const auto vignetteT = juce::jlimit (0.0f, 1.0f, juce::Point<float> (x, y).getDistanceFrom ({ 0.5f * w, 0.38f * h }) / (0.62f * w));
    // Two straight ramps that meet at 0.55 of the radius: from 0 to 13 / 255, then more steeply to
    // 107 / 255 at the full radius. Both formulas give 13 / 255 at the joint, so there is no
    // visible step.
    const auto vignette = vignetteT < 0.55f ? (0x0d / 255.0f) * vignetteT / 0.55f
                                            : (0x0d + (0x6b - 0x0d) * (vignetteT - 0.55f) / 0.45f) / 255.0f;
    const auto shadeT = juce::jlimit (0.0f, 1.0f, (y - 0.72f * h) / (0.28f * h));
    // Laying black with strength a over a colour multiplies it by 1 - a, so the two dark layers
    // become one product.
    const auto keep = (1.0f - vignette) * (1.0f - (0x38 / 255.0f) * shadeT);

    return juce::Colour::fromFloatRGBA (r * keep, g * keep, b * keep, 1.0f);
}

juce::Colour averageOfArt (const juce::Image& art, float x, float y)
{
    float r = 0, g = 0, b = 0;
    // The art has two pixels to each faceplate unit. The mean of 6 by 6 pixels evens out grain in
    // the picture. The point must lie at least 1.5 units inside the art, because pixels beyond its
    // edge read as transparent black and would darken the mean.
    const auto cx = juce::roundToInt (x * 2.0f), cy = juce::roundToInt (y * 2.0f);

    for (int dy = -3; dy < 3; ++dy)
        for (int dx = -3; dx < 3; ++dx)
        {
            const auto c = art.getPixelAt (cx + dx, cy + dy);
            r += c.getFloatRed();
            g += c.getFloatGreen();
            b += c.getFloatBlue();
        }

    return juce::Colour::fromFloatRGBA (r / 36.0f, g / 36.0f, b / 36.0f, 1.0f);
}

// The channels are bytes but are widened to int before the subtraction, so a negative difference
// is kept and abs() works. Alpha is left out.
int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}
} // namespace

TEST (PluginConstruction, BuildsNoEditorAndDecodesNoArt)
{
    // Drops cached images that nothing else holds, so art left by an earlier test does not look as
    // if the processor had decoded it.
    juce::ImageCache::releaseUnusedImages();
    // JUCE's image cache files an image loaded from memory under the address of its data, so this
    // key finds the panel art without loading it.
    const auto artKey = static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (BinaryData::panel_bg_jpg));

    DruskStripAudioProcessor processor;
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (artKey).isValid());

    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_NE (dynamic_cast<DruskStripAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (artKey).isValid());
}

TEST_F (EditorWindow, AtItsDesignSizeTheFaceplateSitsUnscaledBelowTheBar)
{
    EXPECT_EQ (editor->getWidth(), 1600);
    EXPECT_EQ (editor->getHeight(), 774);
    EXPECT_EQ (faceplate().getBounds(), juce::Rectangle<int> (0, barHeight, 1600, 720));
    EXPECT_TRUE (faceplate().isOpaque());
    EXPECT_TRUE (faceplate().isVisible());
    EXPECT_TRUE (faceplate().getTransform().isIdentity());
}

TEST_F (EditorWindow, OneTransformScalesTheWholeDesignToTheWindow)
{
    const struct
    {
        // The heights are rounded to whole pixels: 1200 wide would need 580.5 and gets 580. The
        // two scales therefore differ slightly (0.75 and about 0.7494) and are checked separately.
        // The design size comes last, to show that the scaling is undone after other sizes.
        int width, height;
    } sizes[] { { 1200, 580 }, { 1500, 726 }, { 1800, 871 }, { 1600, 774 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor->setSize (size.width, size.height);

        const auto transform = faceplate().getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, static_cast<float> (size.width) / 1600.0f);
        EXPECT_FLOAT_EQ (transform.mat11, static_cast<float> (size.height) / 774.0f);
        EXPECT_EQ (transform.mat01, 0.0f);
        EXPECT_EQ (transform.mat10, 0.0f);
        EXPECT_EQ (transform.mat02, 0.0f);
        EXPECT_EQ (transform.mat12, 0.0f);
        EXPECT_EQ (faceplate().getBounds(), juce::Rectangle<int> (0, barHeight, 1600, 720)) << "bounds stay in design units";

        const auto onScreen = editor->getLocalArea (&faceplate(), faceplate().getLocalBounds());
        // A tolerance of one pixel, since the area is converted in whole pixels. At 580 high, the
        // bar's lower edge falls at 40.47.
        EXPECT_NEAR (onScreen.getBottom(), size.height, 1);
        EXPECT_NEAR (onScreen.getY(), barHeight * size.height / 774.0, 1.0);
    }
}

TEST_F (EditorWindow, LookAndFeelStylesThePopupAndTooltipsInThePrintedColours)
{
    auto* lookAndFeel = dynamic_cast<FaceplateLookAndFeel*> (&editor->getLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);
    // The faceplate must get the same object as the editor, so that its children are styled by it
    // too.
    EXPECT_EQ (&faceplate().getLookAndFeel(), lookAndFeel);

    EXPECT_EQ (lookAndFeel->findColour (juce::BubbleComponent::backgroundColourId).getARGB(), 0xf01c262eu);
    EXPECT_EQ (lookAndFeel->findColour (juce::BubbleComponent::outlineColourId).getARGB(), 0xffeba73au);
    EXPECT_EQ (lookAndFeel->findColour (juce::TooltipWindow::textColourId).getARGB(), 0xffffd48au);

    juce::Slider slider;
    const auto font = lookAndFeel->getSliderPopupFont (slider);
    EXPECT_EQ (font.getHeight(), 19.0f);
    EXPECT_EQ (font.getTypefaceName(), "Archivo Narrow");
    EXPECT_EQ (lookAndFeel->getSliderPopupPlacement (slider), juce::BubbleComponent::above);

    EXPECT_NE (findChild<HoverTip> (*editor), nullptr);
}

TEST_F (EditorWindow, SerialLegendLetsClicksThroughToTheFaceplate)
{
    auto* legend = findChild<PrintedLegend> (faceplate());
    ASSERT_NE (legend, nullptr);
    EXPECT_EQ (legend->getBounds(), juce::Rectangle<int> (74, 71, 300, 20));

    // Both start as true, so the checks pass only if the legend reports false for each.
    bool self = true, children = true;
    legend->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    // Asks for the component at (224, 81), inside the legend. The faceplate itself must answer, as
    // it would for a click there.
    EXPECT_EQ (faceplate().getComponentAt (legend->getBounds().getCentre()), &faceplate());
}

// The serial line's digits, measured in the pixels of the smallest window (0.75 of the design size),
// painted four times finer so that a quarter pixel shows.
TEST_F (EditorWindow, SerialDigitsAreLegibleInTheSmallestWindow)
{
    auto* legend = findChild<PrintedLegend> (faceplate());
    ASSERT_NE (legend, nullptr);

    constexpr float pixelsPerUnit = 0.75f, fineness = 4.0f;
    // The 300 by 20 unit legend becomes 900 by 60 pixels. Its background stays transparent, so
    // alpha alone tells ink from the rest.
    const auto image = legend->createComponentSnapshot (legend->getLocalBounds(), false, pixelsPerUnit * fineness);
    const auto inked = [&image] (int x, int y)
    { return image.getPixelAt (x, y).getAlpha() > 128; };

    // The digits end the line: the last 40 % of the ink's width holds nothing else.
    int firstInkColumn = image.getWidth(), lastInkColumn = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (inked (x, y))
            {
                firstInkColumn = juce::jmin (firstInkColumn, x);
                lastInkColumn = juce::jmax (lastInkColumn, x);
            }

    ASSERT_GT (lastInkColumn, firstInkColumn);
    // Example: ink from column 100 to 600 is 500 wide, two fifths of that is 200, so the digits
    // are looked for from column 400 on.
    const auto digitsStart = lastInkColumn - (lastInkColumn - firstInkColumn) * 2 / 5;
    int top = image.getHeight(), bottom = -1;

    for (int x = digitsStart; x <= lastInkColumn; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (inked (x, y))
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    // Seven pixels in the smallest window are 28 rows of this image. The + 1 counts both the top
    // and the bottom row.
    EXPECT_GE (static_cast<float> (bottom - top + 1) / fineness, 7.0f);
}

TEST_F (EditorWindow, SnapshotShowsTheArtAtHalfScaleTheLegendAndTheRoomLight)
{
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getWidth(), 1600);
    ASSERT_EQ (snapshot.getHeight(), 774);

    const auto at = [&snapshot] (float x, float y)
    { return snapshot.getPixelAt (juce::roundToInt (x), juce::roundToInt (y) + barHeight); };

    // The cream meter faces sit exactly where the 3200 by 1440 art puts them at half scale.
    for (const auto face : { juce::Rectangle<float> (730.81f, 28.0f, 254.0f, 110.0f), juce::Rectangle<float> (1127.69f, 28.0f, 254.0f, 110.0f) })
    {
        SCOPED_TRACE (face.toString());
        const auto middle = face.getCentre();
        // Compares a point just inside the face with one just outside it, so a shift of a few
        // pixels puts one of them on the wrong side and fails.
        const auto edge = [&at] (juce::Point<float> inside, juce::Point<float> outside)
        {
            const auto lit = at (inside.x, inside.y).getPerceivedBrightness(), bezel = at (outside.x, outside.y).getPerceivedBrightness();
            EXPECT_GT (lit, 0.3f);
            EXPECT_LT (bezel, 0.2f);
            EXPECT_GT (lit - bezel, 0.2f);
        };

        edge ({ face.getX() + 6.0f, middle.y }, { face.getX() - 4.0f, middle.y });
        edge ({ face.getRight() - 6.0f, middle.y }, { face.getRight() + 4.0f, middle.y });
        edge ({ middle.x - 40.0f, face.getY() + 9.0f }, { middle.x - 40.0f, face.getY() - 4.0f });
    }

    // The serial line: amber ink only inside its rectangle, starting at its left edge, centred in it.
    int amber = 0, outside = 0, left = 10000;
    float rowSum = 0.0f;

    // The search area reaches past the legend's rectangle on the left, above and below, so that
    // amber ink out of place is counted and not missed.
    for (int y = 55; y < 108; ++y)
        for (int x = 62; x < 320; ++x)
        {
            const auto c = snapshot.getPixelAt (x, y + barHeight);

            if (c.getRed() > 140 && c.getRed() - c.getBlue() > 60 && c.getGreen() > 80)
            {
                ++amber;
                // Uses the middle of the pixel row, so the mean can be compared with the
                // rectangle's centre line at 71 + 10 = 81.
                rowSum += static_cast<float> (y) + 0.5f;
                left = juce::jmin (left, x);
                outside += juce::Rectangle<int> (74, 71, 300, 20).contains (x, y) ? 0 : 1;
            }
        }

    EXPECT_GT (amber, 100);
    EXPECT_EQ (outside, 0);
    EXPECT_GE (left, 74);
    EXPECT_LE (left, 78);
    // The earlier checks do not stop the test, so with no amber pixel at all the divisor is kept
    // at 1.
    EXPECT_NEAR (rowSum / static_cast<float> (juce::jmax (amber, 1)), 81.0f, 2.0f);

    // Plain panel under the warm glow, the vignette and the bottom shade.
    const auto art = juce::ImageFileFormat::loadFrom (BinaryData::panel_bg_jpg, static_cast<size_t> (BinaryData::panel_bg_jpgSize));
    ASSERT_TRUE (art.isValid());

    const juce::Point<float> plainPanel[] { { 200.0f, 30.0f }, { 150.0f, 105.0f }, { 1056.0f, 50.0f }, { 1530.0f, 711.0f }, { 70.0f, 706.0f }, { 800.0f, 712.0f } };

    for (const auto& p : plainPanel)
    {
        SCOPED_TRACE (p.toString());
        const auto panel = averageOfArt (art, p.x, p.y);
        // Half a unit is added because the snapshot's pixel is painted for its centre, not for its
        // corner.
        const auto expected = underRoomLight (panel, p.x + 0.5f, p.y + 0.5f);
        EXPECT_LE (largestChannelDifference (at (p.x, p.y), expected), 6) << at (p.x, p.y).toString() << " instead of " << expected.toString();
    }

    const auto corner = averageOfArt (art, 1530.0f, 711.0f);
    // Tests the calculation and not the snapshot. About 0.55 of the light should be left here, so
    // the limit of 0.7 shows that the corner comparison above really covers a darkened spot.
    EXPECT_LT (underRoomLight (corner, 1530.5f, 711.5f).getPerceivedBrightness(), 0.7f * corner.getPerceivedBrightness())
        << "the corner must show the light's fall-off";
}
