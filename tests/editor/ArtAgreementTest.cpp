/*
 * Checks that the faceplate's layout, its embedded images and the art generator agree with one
 * another. The first group of tests compares label positions in the layout with a table of radii
 * and angles, then looks for the printing in the decoded images. The next ones examine the caps
 * and lever frames pixel by pixel and compare freshly generated art with the embedded files. The
 * last group works on the list of printed texts the generator reports, checking size, spacing,
 * position and wording. Distances are in layout units unless a name or comment says pixels; the
 * embedded panel images have two pixels to a unit.
 */
#include "editor/FaceplateHelp.h"
#include "editor/FaceplateLayout.h"
#include "editor/FaceplateResources.h"
#include "tools/art/ArtGenerator.h"
#include "tools/art/PanelArt.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
// One row of the table below: where a knob's labels are expected. Rows are found by `param`, so
// their order does not matter.
struct Scale
{
    const char* param;
    // Multiplied by the knob's own scale before use, so a radius of 74 on a knob of scale 0.5 puts
    // the labels 37 units from its centre.
    float radius;              // in units of the knob's scale
    std::vector<float> angles; // empty: even over the sweep
};

// Where the faceplate prints each knob's values: centred on a circle around the knob, at angles
// clockwise from straight up.
const std::vector<Scale> printedScales {
    { "inputGain", 74.0f, {} },
    { "lowCut", 74.0f, {} },
    { "highCut", 74.0f, {} },
    { "lowFreq", 75.0f, {} },
    { "lowGain", 71.0f, {} },
    { "lowMidFreq", 75.0f, {} },
    { "lowMidGain", 71.0f, {} },
    { "highMidFreq", 75.0f, {} },
    { "highMidGain", 71.0f, {} },
    { "highShelfFreq", 75.0f, {} },
    { "highShelfGain", 71.0f, {} },
    { "compressorThreshold", 75.0f, {} },
    { "compressorAttack", 75.0f, {} },
    { "compressorMakeup", 75.0f, {} },
    { "compressorRelease", 75.0f, {} },
    { "punch", 75.0f, {} },
    { "sustain", 75.0f, {} },
    { "tapeType", 75.0f, {} },
    { "tapeSaturation", 75.0f, {} },
    { "wowFlutter", 75.0f, {} },
    { "tapeMix", 75.0f, {} },
    { "lowShape", 86.0f, { -132.26f, 0.0f, 132.26f } },
    { "lowMidQ", 86.0f, { -132.26f, 132.26f } },
    { "highMidQ", 86.0f, { -132.26f, 132.26f } },
    { "highShape", 86.0f, { -132.26f, 0.0f, 132.26f } },
    { "width", 74.0f, {} },
    { "limit", 74.0f, {} },
    { "outputGain", 74.0f, {} },
    { "compressorRatio", 86.0f, { -105.01f, -32.77f, 39.49f, 134.99f } },
    { "compressorMix", 86.0f, {} },
    { "tapeBias", 86.0f, {} },
};

// Radius of the labels that replace a knob's normal ones on the THRESH art; like the table's radii
// it is multiplied by the knob's scale.
constexpr float thresholdRadius = 69.0f;
// Image pixels per layout unit in the panel images. Areas are multiplied by it on the way to
// pixels and measurements divided by it on the way back.
constexpr float assetScale = 2.0f;

// Angle of one label, in degrees clockwise from straight up. Without listed angles, five labels
// fall at -135, -67.5, 0, 67.5 and 135. A single label goes to 0, which also avoids a division by
// zero.
float angleAt (const std::vector<float>& angles, int index, int count)
{
    // Listed angles are indexed without a range check, so a row that lists angles needs at least
    // as many as its knob has labels.
    if (! angles.empty())
        return angles[static_cast<size_t> (index)];

    return count < 2 ? 0.0f : -135.0f + 270.0f * static_cast<float> (index) / static_cast<float> (count - 1);
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float degrees)
{
    // Angles start at the top, and y grows downwards, hence sine for x and minus cosine for y.
    // Around (100, 100) with radius 74, 0 degrees gives (100, 26) and 90 degrees gives (174, 100).
    const auto radians = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (radians), centre.y - radius * std::cos (radians) };
}

juce::Image decode (const char* data, int size)
{
    // One common pixel format gives the tests an alpha channel to read and lets two images be
    // compared row by row as raw bytes.
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)).convertedToFormat (juce::Image::ARGB);
}

juce::Rectangle<int> pixelsOf (juce::Rectangle<float> area, const juce::Image& image)
{
    const auto x0 = static_cast<int> (std::floor (area.getX() * assetScale));
    const auto y0 = static_cast<int> (std::floor (area.getY() * assetScale));
    const auto x1 = static_cast<int> (std::ceil (area.getRight() * assetScale));
    const auto y1 = static_cast<int> (std::ceil (area.getBottom() * assetScale));
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1).getIntersection (image.getBounds());
}

/** Extent, in layout units, of the bright printing inside an area of a lit image; nothing when none. */
std::optional<juce::Rectangle<float>> litPrinting (const juce::Image& lit, juce::Rectangle<float> area)
{
    const juce::Image::BitmapData pixels (lit, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> found;
    bool any = false;

    const auto region = pixelsOf (area, lit);

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);

            // Only fully opaque, bright pixels count as printing, so the dark panel and
            // half-transparent edges do not widen the measured extent.
            if (c.getAlpha() == 255 && c.getPerceivedBrightness() > 0.72f)
            {
                // Each pixel enters as a 1 by 1 rectangle, so the far edge is included: bright
                // columns 20 to 29 measure 10 pixels, which is 5 units.
                found = any ? found.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
        }

    if (! any)
        return std::nullopt;

    return found.toFloat() / assetScale;
}

std::optional<juce::Point<float>> centreOfLitPrinting (const juce::Image& lit, juce::Rectangle<float> area)
{
    if (const auto printing = litPrinting (lit, area))
        return printing->getCentre();

    return std::nullopt;
}

// Googletest builds a new fixture for each test, so each one parses the embedded layout afresh and
// none can disturb another.
class ArtAgreement : public testing::Test
{
protected:
    const FaceplateLayout layout = FaceplateLayout::parse (faceplateResources::layoutText());

    // Returns a pointer into the table, or null for a knob that has no row; the tests assert on it
    // before reading the radius.
    const Scale* scaleOf (const juce::String& param) const
    {
        for (const auto& scale : printedScales)
            if (param == scale.param)
                return &scale;

        return nullptr;
    }
};
} // namespace

TEST_F (ArtAgreement, EveryLabelIsCentredOnItsRadiusAndAngle)
{
    // The lookup below fails for a knob without a row. The equal count adds the reverse: as long
    // as no name repeats, a row left over from a removed knob is noticed too.
    ASSERT_EQ (layout.knobs.size(), printedScales.size());

    for (const auto& knob : layout.knobs)
    {
        SCOPED_TRACE (knob.param);
        const auto* scale = scaleOf (knob.param);
        ASSERT_NE (scale, nullptr);

        for (int i = 0; i < knob.labels.size(); ++i)
        {
            const auto expected = onCircle (knob.centre, scale->radius * knob.scale, angleAt (scale->angles, i, knob.labels.size()));
            // The layout file and the table describe the same geometry, so the tolerance of 0.02
            // units only has to absorb rounding.
            EXPECT_LT (knob.labels[i].getCentre().getDistanceFrom (expected), 0.02f) << "label " << i;
        }

        if (knob.alternates[0].has_value())
            for (int i = 0; i < knob.alternates[0]->labels.size(); ++i)
            {
                // The spacing is always that of five labels over the full sweep, whatever the list
                // holds, so a sixth label would be expected beyond 135 degrees.
                const auto expected = onCircle (knob.centre, thresholdRadius * knob.scale, angleAt ({}, i, 5));
                EXPECT_LT (knob.alternates[0]->labels[i].getCentre().getDistanceFrom (expected), 0.02f) << "THRESH label " << i;
            }
    }
}

// Goes one step further than the test on the layout's labels: it measures where the bright pixels
// really lie in the embedded images and compares their centre with the same radius and angle.
TEST_F (ArtAgreement, PrintedValuesInTheLitArtSitWhereTheLayoutSays)
{
    const auto lit = decode (BinaryData::panel_lit_png, BinaryData::panel_lit_pngSize);
    const auto litThreshold = decode (BinaryData::panel_lit_alt_png, BinaryData::panel_lit_alt_pngSize);

    // A failed ASSERT leaves only this lambda, so one missing label does not keep the remaining
    // ones from being checked.
    const auto check = [] (const juce::Image& image, juce::Rectangle<float> label, juce::Point<float> expected)
    {
        // The search area grows by 2 units, 4 pixels, on each side so that printing slightly out
        // of place is still caught whole and its true centre found.
        const auto centre = centreOfLitPrinting (image, label.expanded (2.0f));
        ASSERT_TRUE (centre.has_value());
        // The tolerance of 0.75 units is 1.5 image pixels: the centre of a glyph's ink depends on
        // its shape and on whole pixels.
        EXPECT_LT (centre->getDistanceFrom (expected), 0.75f) << "printed at " << centre->toString() << ", expected " << expected.toString();
    };

    for (const auto& knob : layout.knobs)
    {
        SCOPED_TRACE (knob.param);
        const auto* scale = scaleOf (knob.param);
        ASSERT_NE (scale, nullptr);

        for (int i = 0; i < knob.labels.size(); ++i)
            check (lit, knob.labels[i], onCircle (knob.centre, scale->radius * knob.scale, angleAt (scale->angles, i, knob.labels.size())));

        if (knob.alternates[0].has_value())
            for (int i = 0; i < knob.alternates[0]->labels.size(); ++i)
                check (litThreshold, knob.alternates[0]->labels[i], onCircle (knob.centre, thresholdRadius * knob.scale, angleAt ({}, i, 5)));
    }
}

// litPrinting passes over pixels that are not fully opaque. This test covers the same grown areas
// the measuring tests search, so a hole in the lit art is reported as such and not as misplaced
// printing.
TEST_F (ArtAgreement, LitArtIsOpaqueUnderEveryLabelGrownByTwoUnits)
{
    const auto lit = decode (BinaryData::panel_lit_png, BinaryData::panel_lit_pngSize);
    const juce::Image::BitmapData pixels (lit, juce::Image::BitmapData::readOnly);

    for (const auto& knob : layout.knobs)
        for (const auto& label : knob.labels)
        {
            const auto area = pixelsOf (label.expanded (2.0f), lit);
            int transparent = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    transparent += pixels.getPixelColour (x, y).getAlpha() < 255 ? 1 : 0;

            EXPECT_EQ (transparent, 0) << knob.param << " label at " << label.toString();
        }
}

// Marks the pixels that belong to a patch first and then walks the whole image once, so
// overlapping patches do no harm and each pixel is judged exactly once.
TEST_F (ArtAgreement, AlternateArtIsOpaqueInsideEveryPatchAndTransparentElsewhere)
{
    const auto alternate = decode (BinaryData::panel_alt_png, BinaryData::panel_alt_pngSize);
    const juce::Image::BitmapData pixels (alternate, juce::Image::BitmapData::readOnly);

    // One flag per pixel, stored row after row; `index` turns x and y into the position in it.
    std::vector<bool> insidePatch (static_cast<size_t> (alternate.getWidth() * alternate.getHeight()), false);
    const auto index = [&alternate] (int x, int y)
    { return static_cast<size_t> (y * alternate.getWidth() + x); };
    int knobsWithPatches = 0;

    for (const auto& knob : layout.knobs)
        if (knob.alternates[0].has_value())
        {
            ++knobsWithPatches;

            for (const auto& patch : knob.alternates[0]->patches)
            {
                const auto area = pixelsOf (patch, alternate);
                // Empty here means that the patch has no size or lies wholly outside the image, in
                // which case the loops would mark nothing and the fault would go unseen.
                ASSERT_FALSE (area.isEmpty());

                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        insidePatch[index (x, y)] = true;
            }
        }

    // Without this count the test would pass on a layout with no patches and a fully transparent
    // image.
    ASSERT_EQ (knobsWithPatches, 4);

    int transparentInside = 0, opaqueOutside = 0;

    for (int y = 0; y < alternate.getHeight(); ++y)
        for (int x = 0; x < alternate.getWidth(); ++x)
        {
            const auto alpha = pixels.getPixelColour (x, y).getAlpha();

            // Both sides are strict: a single half-transparent pixel fails inside a patch as well
            // as outside. A pixel that a patch touches only in part counts as inside, because
            // pixelsOf rounds outwards.
            if (insidePatch[index (x, y)])
                transparentInside += alpha < 255 ? 1 : 0;
            else
                opaqueOutside += alpha > 0 ? 1 : 0;
        }

    EXPECT_EQ (transparentInside, 0);
    EXPECT_EQ (opaqueOutside, 0);
}

// Checks each knob cap image in two ways: its outline must mirror left to right, and its white
// pointer must stand above the centre. A cap drawn at an angle would show a wrong value at every
// position of the knob.
TEST (CapArt, EveryCapPointsStraightUp)
{
    const struct
    {
        const char* name;
        const char* data;
        int size;
    } caps[] {
        { "red", BinaryData::cap_red_png, BinaryData::cap_red_pngSize },
        { "dark", BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize },
        { "blue", BinaryData::cap_blue_png, BinaryData::cap_blue_pngSize },
        { "knurl", BinaryData::cap_knurl_png, BinaryData::cap_knurl_pngSize },
        { "knurlBlue", BinaryData::cap_knurlBlue_png, BinaryData::cap_knurlBlue_pngSize },
    };

    for (const auto& cap : caps)
    {
        SCOPED_TRACE (cap.name);
        const auto image = decode (cap.data, cap.size);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // Half the width serves as the centre in both directions below, which takes the cap images
        // to be square.
        const auto centre = static_cast<float> (image.getWidth()) * 0.5f;

        // The silhouette is mirror-symmetric about the vertical through the centre.
        int asymmetric = 0;

        // Compares each pixel of the left half with its mirror image: at a width of 100, column 0
        // pairs with 99 and 49 with 50. Alpha may differ by up to 8 of 255, which allows for small
        // differences in edge smoothing.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth() / 2; ++x)
                asymmetric += std::abs (pixels.getPixelColour (x, y).getAlpha() - pixels.getPixelColour (image.getWidth() - 1 - x, y).getAlpha()) > 8 ? 1 : 0;

        EXPECT_EQ (asymmetric, 0);

        // The pointer, the whitest part of the cap, lies straight above the centre.
        double sumX = 0.0, sumY = 0.0, count = 0.0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);

                // Testing the smallest of the three colour channels picks out near-white only; a
                // bright red has one high channel but two low ones.
                if (c.getAlpha() > 200 && juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) > 200)
                {
                    // Adding 0.5 uses pixel centres: white in columns 49 and 50 of a 100-pixel
                    // image averages exactly 50, the centre.
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                    count += 1.0;
                }
            }

        // Rules out a division by zero below, and keeps a few stray highlights from passing for a
        // pointer.
        ASSERT_GT (count, 50.0);
        EXPECT_NEAR (sumX / count, centre, 1.0);
        // The mean height has to be in the upper three quarters of the way to the centre: with the
        // centre at 50, it must be less than 37.5.
        EXPECT_LT (sumY / count, centre - 0.25 * centre);
    }
}

// Follows the lever's highlight through both film strips and requires it to move the same way at
// each frame, so that the animation neither stalls nor steps back.
TEST (LeverArt, LeverMovesSteadilyFromFirstToLastFrame)
{
    for (const auto horizontal : { false, true })
    {
        SCOPED_TRACE (horizontal ? "horizontal" : "vertical");
        const auto strip = horizontal ? decode (BinaryData::toggle_horizontal_png, BinaryData::toggle_horizontal_pngSize)
                                      : decode (BinaryData::toggle_vertical_png, BinaryData::toggle_vertical_pngSize);
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        const auto size = strip.getHeight();
        // The frames are squares laid side by side, so 25 of them make the strip 25 times as wide
        // as it is high. The pixel reads below rely on this.
        ASSERT_EQ (strip.getWidth(), 25 * size);

        // The lever's tip carries the frame's one pure-white highlight: it sits above or left of the
        // frame centre at frame 0 and below or right of it at frame 24.
        std::vector<double> positions;

        for (int frame = 0; frame < 25; ++frame)
        {
            double moment = 0.0, mass = 0.0;

            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const auto c = pixels.getPixelColour (frame * size + x, y);

                    if (c.getAlpha() == 255 && juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) >= 253)
                    {
                        // Sums signed distances from the frame's centre along the direction of
                        // travel. In a 40-pixel frame, a highlight pixel in row 5 adds 5.5 - 20 =
                        // -14.5.
                        moment += (horizontal ? x : y) + 0.5 - 0.5 * size;
                        mass += 1.0;
                    }
                }

            // A frame without a highlight would lead to a division by zero and a position that
            // compares with nothing.
            ASSERT_GT (mass, 0.0) << "frame " << frame;
            positions.push_back (moment / mass);
        }

        for (size_t i = 1; i < positions.size(); ++i)
            EXPECT_GT (positions[i], positions[i - 1]) << "frame " << i;

        // Steady movement alone could be tiny. In a 40-pixel frame the tip must start more than 6
        // pixels before the centre and end more than 6 pixels past it.
        EXPECT_LT (positions.front(), -0.15 * size);
        EXPECT_GT (positions.back(), 0.15 * size);
    }
}

// Runs the generator with the embedded font and compares its result with what is built into the
// binary, so a change to the drawing code without regenerated files shows up here.
TEST (ArtGeneration, RegeneratingTheArtReproducesTheEmbeddedFiles)
{
    const auto files = artGenerator::generate (BinaryData::ArchivoNarrowBold_ttf, static_cast<size_t> (BinaryData::ArchivoNarrowBold_ttfSize));
    ASSERT_EQ (files.size(), 13u);

    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto& file = files[i];
        SCOPED_TRACE (file.fileName);
        // The two lists are walked with one index, so the generated files must come in the order
        // in which the resources are embedded. Comparing names first makes a change of order
        // visible as such.
        EXPECT_STREQ (BinaryData::originalFilenames[i], file.fileName.toRawUTF8());

        int size = 0;
        const auto* embedded = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        ASSERT_NE (embedded, nullptr);

        if (file.fileName.endsWith (".json"))
        {
            // The layout is text, so it is compared byte for byte; even a change in number
            // formatting counts as stale.
            EXPECT_EQ (juce::MemoryBlock (embedded, static_cast<size_t> (size)), file.bytes) << "layout.json is stale: regenerate the art";
            continue;
        }

        // Pixels, not bytes: the images agree even if an encoder packs them differently.
        const auto expected = decode (embedded, size);
        const auto actual = decode (static_cast<const char*> (file.bytes.getData()), static_cast<int> (file.bytes.getSize()));
        // Must come before the row comparison, which takes the generated image's width and height
        // and would read outside a smaller embedded one.
        ASSERT_EQ (actual.getBounds(), expected.getBounds());

        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly), e (expected, juce::Image::BitmapData::readOnly);
        // Only the visible pixels of a row are compared; a bitmap's line stride may include
        // padding, whose content means nothing.
        const auto rowBytes = static_cast<size_t> (actual.getWidth() * a.pixelStride);
        int differingRows = 0;

        for (int y = 0; y < actual.getHeight(); ++y)
            differingRows += std::memcmp (a.getLinePointer (y), e.getLinePointer (y), rowBytes) != 0 ? 1 : 0;

        EXPECT_EQ (differingRows, 0) << "the art is stale: regenerate it";
    }
}

namespace
{
// The smallest window is 1200 pixels wide for the 1600-unit faceplate.
constexpr float pixelsPerUnitAtSmallestSize = 0.75f;
// Ink height in window pixels. At 0.75 pixels per unit, 7 pixels ask for at least 9.33 units of
// ink on the panel.
constexpr float smallestDigitPixels = 7.0f;
// The lower limit for knobs drawn at less than half scale: 6 pixels, or 8 units of ink.
constexpr float smallestDigitPixelsAroundSmallKnobs = 6.0f;
constexpr float smallestUnitPixels = 5.0f;
// The comparison is strict, so a knob of exactly this scale still has to meet the larger limit.
constexpr float smallKnobScale = 0.5f;

bool hasDigit (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}

/** The printed texts of the embedded layout's labels: the knobs' scales, then each THRESH scale. */
juce::StringArray labelTexts (const juce::var& labels)
{
    // A missing or malformed list leaves this empty, which the caller notices when it compares the
    // number of texts with the number of label rectangles.
    juce::StringArray texts;

    if (const auto* list = labels.getArray())
        for (const auto& label : *list)
            texts.add (label["text"].toString());

    return texts;
}

// The panel is drawn once, at the first call, and shared by the tests that follow. It lives until
// the program ends, so pointers to its printed texts stay valid.
const PanelArt& generatedPanel()
{
    static const PanelArt panel (juce::Typeface::createSystemTypefaceFor (BinaryData::ArchivoNarrowBold_ttf,
                                                                          static_cast<size_t> (BinaryData::ArchivoNarrowBold_ttfSize)));
    return panel;
}

using Kind = PanelArt::PrintedText::Kind;

juce::String describe (const PanelArt::PrintedText& printed)
{
    return printed.owner + " \"" + printed.text + "\" at " + printed.ink.toString();
}

// Clamps the centre to the rectangle to find its nearest point and compares that distance with the
// radius. For a circle at (0, 0) and a rectangle starting at (3, 4) the distance is 5: radius 6
// meets it, radius 5 only touches and does not count. A centre inside gives distance 0.
bool circleMeetsRectangle (juce::Point<float> centre, float radius, juce::Rectangle<float> area)
{
    const juce::Point<float> nearest { juce::jlimit (area.getX(), area.getRight(), centre.x),
                                       juce::jlimit (area.getY(), area.getBottom(), centre.y) };
    return nearest.getDistanceFrom (centre) < radius;
}
} // namespace

// Measures digits in the embedded images themselves, while the PanelPrinting tests rely on the
// extents the generator reports. The layout gives the label rectangles and the JSON the texts, so
// both are read side by side.
TEST_F (ArtAgreement, PrintedDigitsAreLegibleInTheSmallestWindow)
{
    const auto json = juce::JSON::parse (faceplateResources::layoutText());
    const auto* knobs = json["knobs"].getArray();
    ASSERT_NE (knobs, nullptr);
    // The knobs of the two readings are paired by index below, which needs equal counts and the
    // same order.
    ASSERT_EQ (static_cast<size_t> (knobs->size()), layout.knobs.size());

    const auto lit = decode (BinaryData::panel_lit_png, BinaryData::panel_lit_pngSize);
    const auto litThreshold = decode (BinaryData::panel_lit_alt_png, BinaryData::panel_lit_alt_pngSize);
    int measured = 0;

    const auto check = [&measured] (const juce::Image& image, const juce::Array<juce::Rectangle<float>>& labels, const juce::StringArray& texts, float smallestPixels)
    {
        ASSERT_EQ (labels.size(), texts.size());

        for (int i = 0; i < labels.size(); ++i)
        {
            // Labels made of words or signs alone are passed over; the limits here are for digits.
            if (! hasDigit (texts[i]))
                continue;

            const auto printing = litPrinting (image, labels[i].expanded (2.0f));
            ASSERT_TRUE (printing.has_value()) << texts[i];
            // Ink 10 units high comes to 7.5 pixels in the smallest window and passes; 9 units
            // come to 6.75 and fail for a knob of normal scale.
            EXPECT_GE (printing->getHeight() * pixelsPerUnitAtSmallestSize, smallestPixels) << "\"" << texts[i] << "\" at " << labels[i].toString();
            ++measured;
        }
    };

    for (size_t k = 0; k < layout.knobs.size(); ++k)
    {
        const auto& knob = layout.knobs[k];
        SCOPED_TRACE (knob.param);
        // The THRESH labels of a knob share this limit, since they are drawn around the same knob
        // at the same scale.
        const auto smallest = knob.scale < smallKnobScale ? smallestDigitPixelsAroundSmallKnobs : smallestDigitPixels;
        const auto& knobJson = (*knobs)[static_cast<int> (k)];

        check (lit, knob.labels, labelTexts (knobJson["labels"]), smallest);

        if (knob.alternates[0].has_value())
            check (litThreshold, knob.alternates[0]->labels, labelTexts (knobJson["alternate"]["labels"]), smallest);
    }

    // Guards against a run that measures little or nothing, for instance because the texts no
    // longer hold digits.
    EXPECT_GT (measured, 150);
}

TEST (PanelPrinting, UnitsAreLegibleInTheSmallestWindowAndLegendsStayInsideTheirSection)
{
    const auto json = juce::JSON::parse (faceplateResources::layoutText());
    const auto* sections = json["sections"].getArray();
    ASSERT_NE (sections, nullptr);

    // Finds the section a knob belongs to by position, as the first one whose rectangle holds the
    // point. An empty rectangle means none does, and the caller asserts on that.
    const auto sectionAround = [sections] (juce::Point<float> point)
    {
        for (const auto& section : *sections)
        {
            const auto& rect = section["rect"];
            const juce::Rectangle<float> area { static_cast<float> (rect["x"]), static_cast<float> (rect["y"]),
                                                static_cast<float> (rect["w"]), static_cast<float> (rect["h"]) };

            if (area.contains (point))
                return area;
        }

        return juce::Rectangle<float>();
    };

    const auto layout = FaceplateLayout::parse (faceplateResources::layoutText());
    int units = 0, legends = 0;

    for (const auto& printed : generatedPanel().printedTexts)
    {
        if (printed.kind == Kind::unit)
        {
            EXPECT_GE (printed.ink.getHeight() * pixelsPerUnitAtSmallestSize, smallestUnitPixels) << describe (printed);
            ++units;
        }

        if (printed.kind != Kind::name && printed.kind != Kind::unit)
            continue;

        // Names and units whose owner is not a knob find no match here and are not held to a
        // section; a unit's height has been checked by then all the same.
        for (const auto& knob : layout.knobs)
            if (knob.param == printed.owner)
            {
                const auto section = sectionAround (knob.centre);
                ASSERT_FALSE (section.isEmpty()) << knob.param;
                // The ink has to stay at least 2 units away from the section's edge, not merely
                // within it.
                EXPECT_TRUE (section.reduced (2.0f).contains (printed.ink)) << describe (printed) << " leaves " << section.toString();
                ++legends;
            }
    }

    // The sum is 28: of 31 knobs seven print no unit, and four more legends belong to the THRESH
    // art.
    EXPECT_EQ (units, 31 - 7 + 4) << "every knob with a unit, and the four THRESH legends";
    // Units are counted among the legends too, so an equal number would mean that no knob name had
    // been checked.
    EXPECT_GT (legends, units);
}

TEST (PanelPrinting, MeterDialsPrintLegibleValuesAndWordsInTheSmallestWindow)
{
    // Both rectangles grow by half of this on each side, 1 unit, so two texts clash when less than
    // 2 units separate them across and down.
    constexpr float smallestDialGap = 2.0f; // 1.5 pixels in the smallest window

    // One row per meter and kind of text. The counts are exact, so adding or dropping a number on
    // a dial means changing its row.
    const struct
    {
        const char* meter;
        Kind kind;
        int count;
        float smallestPixels; // ink height in the smallest window
    } rows[] {
        { "meter", Kind::dialValue, 9, smallestDigitPixels }, // 16 dB has a tick but no number
        { "meter", Kind::dialWord, 4, smallestUnitPixels },   // GAIN REDUCTION, COMP, LIMIT, dB
        { "outputMeter", Kind::dialValue, 11, smallestDigitPixels },
        { "outputMeter", Kind::dialWord, 1, smallestUnitPixels }, // VU
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.meter);
        std::vector<const PanelArt::PrintedText*> found;

        for (const auto& printed : generatedPanel().printedTexts)
            if (printed.owner == row.meter && printed.kind == row.kind)
            {
                EXPECT_GE (printed.ink.getHeight() * pixelsPerUnitAtSmallestSize, row.smallestPixels)
                    << describe (printed) << " is " << printed.ink.getHeight() * pixelsPerUnitAtSmallestSize << " px tall";
                // The pointers lead into the shared panel, which outlives the test, so nothing is
                // copied.
                found.push_back (&printed);
            }

        EXPECT_EQ (found.size(), static_cast<size_t> (row.count));

        // Numbers closer than this run together into one at the smallest size.
        for (size_t i = 0; i < found.size(); ++i)
            for (size_t j = i + 1; j < found.size(); ++j)
                EXPECT_FALSE (found[i]->ink.expanded (0.5f * smallestDialGap).intersects (found[j]->ink.expanded (0.5f * smallestDialGap)))
                    << describe (*found[i]) << " is too close to " << describe (*found[j]);
    }
}

// Compares each printed text with the ones after it, so a pair is looked at once, and then with
// the controls of the layout. Caps are tested as circles, buttons and switch slots as rectangles.
TEST (PanelPrinting, NoPrintingOverlapsOtherPrintingACapOrAControl)
{
    const auto layout = FaceplateLayout::parse (faceplateResources::layoutText());
    const auto& printed = generatedPanel().printedTexts;
    // An empty or much shortened list would pass the loops below without testing anything.
    ASSERT_GT (printed.size(), 200u);

    for (size_t i = 0; i < printed.size(); ++i)
    {
        const auto& a = printed[i];

        for (size_t j = i + 1; j < printed.size(); ++j)
        {
            const auto& b = printed[j];

            // The THRESH art covers its own knob's gain printing: the two are never seen together.
            if (a.owner == b.owner && a.onThresholdArt != b.onThresholdArt)
                continue;

            EXPECT_FALSE (a.ink.intersects (b.ink)) << describe (a) << " overlaps " << describe (b);
        }

        // hitRadius is the knob's mouse area, used here as the reach of its cap; ink that only
        // touches the circle still passes.
        for (const auto& knob : layout.knobs)
            EXPECT_FALSE (circleMeetsRectangle (knob.centre, knob.hitRadius, a.ink)) << describe (a) << " reaches the cap of " << knob.param;

        for (const auto& button : layout.buttons)
            EXPECT_FALSE (button.rect.intersects (a.ink)) << describe (a) << " overlaps the button " << button.param;

        for (const auto& lever : layout.switches)
            EXPECT_FALSE (lever.slot.intersects (a.ink)) << describe (a) << " overlaps the switch " << lever.param;
    }
}

// Puts the words on the panel together as the help would write them and looks for a tip of exactly
// that title in the given section.
TEST (PanelPrinting, ControlsCarryTheNamesTheHelpGivesThem)
{
    const struct
    {
        const char* owner;
        const char* helpSection;
    } controls[] {
        { "tapeType", "Tape" },
        { "wowFlutter", "Tape" },
        { "tapeMix", "Tape" },
        { "compressorMode", "Compressor" },
    };

    const auto help = faceplateHelp::sections();

    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.owner);

        // A knob prints its name below it; a lever prints a word at each end, which the help joins.
        juce::StringArray words;

        // The words are joined in the order in which the panel lists them, so a lever printed as A
        // then B must appear in the help as "A / B"; "B / A" would not match.
        for (const auto& printed : generatedPanel().printedTexts)
            if (printed.owner == control.owner && (printed.kind == Kind::name || printed.kind == Kind::controlLegend))
                words.add (printed.text);

        const auto name = words.joinIntoString (" / ");
        // Stays false when the section itself is missing from the help, so a renamed section
        // heading fails here as well.
        bool named = false;

        for (const auto& section : help)
            if (section.heading == control.helpSection)
                for (const auto& tip : section.tips)
                    named = named || tip.title == name;

        EXPECT_TRUE (named) << "the panel prints \"" << name << "\"";
    }
}

namespace
{
// A row is found by kind and text together, so the same word may appear under two kinds with
// different limits.
struct PrintedWordRow
{
    Kind kind;
    const char* text;
    int count;
    float smallestPixels; // ink height in the smallest window
};

// At 0.75 pixels per unit the three limits ask for ink of about 10.7, 9.3 and 6.7 units on the
// panel.
constexpr float smallestTitlePixels = 8.0f;
constexpr float smallestHeadingPixels = 7.0f;
constexpr float smallestLegendPixels = 5.0f;

// Every title, column heading and control legend the panel prints, how often, and how small it may be.
const PrintedWordRow printedWords[] {
    { Kind::sectionTitle, "INPUT", 1, smallestTitlePixels },
    { Kind::sectionTitle, "EQUALIZER", 1, smallestTitlePixels },
    { Kind::sectionTitle, "COMPRESSOR", 1, smallestTitlePixels },
    { Kind::sectionTitle, "TRANSIENT", 1, smallestTitlePixels },
    { Kind::sectionTitle, "TAPE", 1, smallestTitlePixels },
    { Kind::sectionTitle, "OUTPUT", 1, smallestTitlePixels },
    { Kind::columnHeading, "LOW", 1, smallestHeadingPixels },
    { Kind::columnHeading, "LOW MID", 1, smallestHeadingPixels },
    { Kind::columnHeading, "HIGH MID", 1, smallestHeadingPixels },
    { Kind::columnHeading, "HIGH", 1, smallestHeadingPixels },
    { Kind::controlLegend, "IN", 5, smallestLegendPixels },
    { Kind::controlLegend, "FILTERS", 1, smallestLegendPixels },
    { Kind::controlLegend, "MU", 1, smallestLegendPixels },
    { Kind::controlLegend, "FET", 1, smallestLegendPixels },
    { Kind::controlLegend, "PRE", 1, smallestLegendPixels },
    { Kind::controlLegend, "POST", 1, smallestLegendPixels },
    { Kind::controlLegend, "POWER", 1, smallestLegendPixels },
    { Kind::controlLegend, "ON", 1, smallestLegendPixels },
    { Kind::controlLegend, "OFF", 1, smallestLegendPixels },
};

// A section's frame line has rounded corners and breaks around its title with a gap on each side.
constexpr float titleClearanceFromFrameSide = 8.0f + 9.0f;

juce::Rectangle<float> sectionFrame (const juce::var& section)
{
    const auto& rect = section["rect"];
    return { static_cast<float> (rect["x"]), static_cast<float> (rect["y"]), static_cast<float> (rect["w"]), static_cast<float> (rect["h"]) };
}
} // namespace

TEST (PanelPrinting, EveryTitleHeadingAndControlLegendIsLegibleInTheSmallestWindow)
{
    // One tally per table row, in the table's order; a word that is never printed keeps its 0 and
    // fails the comparison at the end.
    std::vector<int> found (std::size (printedWords), 0);

    for (const auto& printed : generatedPanel().printedTexts)
    {
        if (printed.kind != Kind::sectionTitle && printed.kind != Kind::columnHeading && printed.kind != Kind::controlLegend)
            continue;

        const auto row = std::find_if (std::begin (printedWords), std::end (printedWords), [&printed] (const PrintedWordRow& r)
                                       { return r.kind == printed.kind && printed.text == r.text; });
        // A word missing from the table stops the test here, before the end position could be used
        // as an index or read for its limit. New printing therefore needs a row of its own.
        ASSERT_NE (row, std::end (printedWords)) << "no smallest height for " << describe (printed);

        ++found[static_cast<size_t> (row - std::begin (printedWords))];
        EXPECT_GE (printed.ink.getHeight() * pixelsPerUnitAtSmallestSize, row->smallestPixels)
            << describe (printed) << " is " << printed.ink.getHeight() * pixelsPerUnitAtSmallestSize << " px tall";
    }

    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ (found[i], printedWords[i].count) << "\"" << printedWords[i].text << "\"";
}

// Tries each printed text against each section: titles are matched by their wording, headings and
// legends by the section their centre lies in.
TEST (PanelPrinting, TitlesSitOnTheStraightTopOfTheirFrameAndHeadingsAndLegendsInsideTheirSection)
{
    const auto json = juce::JSON::parse (faceplateResources::layoutText());
    const auto* sections = json["sections"].getArray();
    ASSERT_NE (sections, nullptr);
    int titles = 0, inside = 0;

    for (const auto& printed : generatedPanel().printedTexts)
        for (const auto& section : *sections)
        {
            const auto frame = sectionFrame (section);

            if (printed.kind == Kind::sectionTitle && printed.text == section["title"].toString())
            {
                // The title interrupts the frame's top line, so it must keep clear of both
                // corners: 17 units on each side, made up of the rounding and the gap.
                EXPECT_GE (printed.ink.getX(), frame.getX() + titleClearanceFromFrameSide) << describe (printed) << " in " << frame.toString();
                EXPECT_LE (printed.ink.getRight(), frame.getRight() - titleClearanceFromFrameSide) << describe (printed) << " in " << frame.toString();
                // Together with the next check this makes the title straddle the line: for a frame
                // starting at y = 100 the ink must begin above 96 and end below 104.
                EXPECT_LT (printed.ink.getY(), frame.getY() - 4.0f) << describe (printed);
                EXPECT_GT (printed.ink.getBottom(), frame.getY() + 4.0f) << describe (printed);
                ++titles;
            }
            else if ((printed.kind == Kind::columnHeading || printed.kind == Kind::controlLegend) && frame.contains (printed.ink.getCentre()))
            {
                // The centre decides which section a text belongs to, so ink that sticks out
                // across the edge is still assigned to it and fails here.
                EXPECT_TRUE (frame.reduced (2.0f).contains (printed.ink)) << describe (printed) << " leaves " << frame.toString();
                ++inside;
            }
        }

    // Also fails when a title in the layout and the printed one differ in wording, since they then
    // never match.
    EXPECT_EQ (titles, 6);
    // The sum is 14. The table of printed words also has POWER, ON and OFF, which are not part of
    // it, so those three have to lie outside the section frames for the count to hold.
    EXPECT_EQ (inside, 4 + 5 + 1 + 2 + 2) << "the band headings, the IN legends, FILTERS, MU / FET and PRE / POST";
}
