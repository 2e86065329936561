#include "editor/FaceplateLayout.h"
#include "editor/FaceplateResources.h"
#include "tools/art/ArtGenerator.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
struct Scale
{
    const char* param;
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

constexpr float thresholdRadius = 69.0f;
constexpr float assetScale = 2.0f;

float angleAt (const std::vector<float>& angles, int index, int count)
{
    if (!angles.empty())
        return angles[static_cast<size_t> (index)];

    return count < 2 ? 0.0f : -135.0f + 270.0f * static_cast<float> (index) / static_cast<float> (count - 1);
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float degrees)
{
    const auto radians = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (radians), centre.y - radius * std::cos (radians) };
}

juce::Image decode (const char* data, int size)
{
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

/** Centre, in layout units, of the bright printing inside an area of a lit image; nothing when none. */
std::optional<juce::Point<float>> centreOfLitPrinting (const juce::Image& lit, juce::Rectangle<float> area)
{
    const juce::Image::BitmapData pixels (lit, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> found;
    bool any = false;

    const auto region = pixelsOf (area, lit);

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);

            if (c.getAlpha() == 255 && c.getPerceivedBrightness() > 0.72f)
            {
                found = any ? found.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
        }

    if (!any)
        return std::nullopt;

    return found.toFloat().getCentre() / assetScale;
}

class ArtAgreement : public testing::Test
{
protected:
    const FaceplateLayout layout = FaceplateLayout::parse (faceplateResources::layoutText());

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
    ASSERT_EQ (layout.knobs.size(), printedScales.size());

    for (const auto& knob : layout.knobs)
    {
        SCOPED_TRACE (knob.param);
        const auto* scale = scaleOf (knob.param);
        ASSERT_NE (scale, nullptr);

        for (int i = 0; i < knob.labels.size(); ++i)
        {
            const auto expected = onCircle (knob.centre, scale->radius * knob.scale, angleAt (scale->angles, i, knob.labels.size()));
            EXPECT_LT (knob.labels[i].getCentre().getDistanceFrom (expected), 0.02f) << "label " << i;
        }

        if (knob.alternates[0].has_value())
            for (int i = 0; i < knob.alternates[0]->labels.size(); ++i)
            {
                const auto expected = onCircle (knob.centre, thresholdRadius * knob.scale, angleAt ({}, i, 5));
                EXPECT_LT (knob.alternates[0]->labels[i].getCentre().getDistanceFrom (expected), 0.02f) << "THRESH label " << i;
            }
    }
}

TEST_F (ArtAgreement, PrintedValuesInTheLitArtSitWhereTheLayoutSays)
{
    const auto lit = decode (BinaryData::panel_lit_png, BinaryData::panel_lit_pngSize);
    const auto litThreshold = decode (BinaryData::panel_lit_alt_png, BinaryData::panel_lit_alt_pngSize);

    const auto check = [] (const juce::Image& image, juce::Rectangle<float> label, juce::Point<float> expected)
    {
        const auto centre = centreOfLitPrinting (image, label.expanded (2.0f));
        ASSERT_TRUE (centre.has_value());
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

TEST_F (ArtAgreement, AlternateArtIsOpaqueInsideEveryPatchAndTransparentElsewhere)
{
    const auto alternate = decode (BinaryData::panel_alt_png, BinaryData::panel_alt_pngSize);
    const juce::Image::BitmapData pixels (alternate, juce::Image::BitmapData::readOnly);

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
                ASSERT_FALSE (area.isEmpty());

                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        insidePatch[index (x, y)] = true;
            }
        }

    ASSERT_EQ (knobsWithPatches, 4);

    int transparentInside = 0, opaqueOutside = 0;

    for (int y = 0; y < alternate.getHeight(); ++y)
        for (int x = 0; x < alternate.getWidth(); ++x)
        {
            const auto alpha = pixels.getPixelColour (x, y).getAlpha();

            if (insidePatch[index (x, y)])
                transparentInside += alpha < 255 ? 1 : 0;
            else
                opaqueOutside += alpha > 0 ? 1 : 0;
        }

    EXPECT_EQ (transparentInside, 0);
    EXPECT_EQ (opaqueOutside, 0);
}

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
        const auto centre = static_cast<float> (image.getWidth()) * 0.5f;

        // The silhouette is mirror-symmetric about the vertical through the centre.
        int asymmetric = 0;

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

                if (c.getAlpha() > 200 && juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) > 200)
                {
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                    count += 1.0;
                }
            }

        ASSERT_GT (count, 50.0);
        EXPECT_NEAR (sumX / count, centre, 1.0);
        EXPECT_LT (sumY / count, centre - 0.25 * centre);
    }
}

TEST (LeverArt, LeverMovesSteadilyFromFirstToLastFrame)
{
    for (const auto horizontal : { false, true })
    {
        SCOPED_TRACE (horizontal ? "horizontal" : "vertical");
        const auto strip = horizontal ? decode (BinaryData::toggle_horizontal_png, BinaryData::toggle_horizontal_pngSize)
                                      : decode (BinaryData::toggle_vertical_png, BinaryData::toggle_vertical_pngSize);
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        const auto size = strip.getHeight();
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
                        moment += (horizontal ? x : y) + 0.5 - 0.5 * size;
                        mass += 1.0;
                    }
                }

            ASSERT_GT (mass, 0.0) << "frame " << frame;
            positions.push_back (moment / mass);
        }

        for (size_t i = 1; i < positions.size(); ++i)
            EXPECT_GT (positions[i], positions[i - 1]) << "frame " << i;

        EXPECT_LT (positions.front(), -0.15 * size);
        EXPECT_GT (positions.back(), 0.15 * size);
    }
}

TEST (ArtGeneration, RegeneratingTheArtReproducesTheEmbeddedFiles)
{
    const auto files = artGenerator::generate (BinaryData::ArchivoNarrowBold_ttf, static_cast<size_t> (BinaryData::ArchivoNarrowBold_ttfSize));
    ASSERT_EQ (files.size(), 13u);

    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto& file = files[i];
        SCOPED_TRACE (file.fileName);
        EXPECT_STREQ (BinaryData::originalFilenames[i], file.fileName.toRawUTF8());

        int size = 0;
        const auto* embedded = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        ASSERT_NE (embedded, nullptr);

        if (file.fileName.endsWith (".json"))
        {
            EXPECT_EQ (juce::MemoryBlock (embedded, static_cast<size_t> (size)), file.bytes) << "layout.json is stale: regenerate the art";
            continue;
        }

        // Pixels, not bytes: the images agree even if an encoder packs them differently.
        const auto expected = decode (embedded, size);
        const auto actual = decode (static_cast<const char*> (file.bytes.getData()), static_cast<int> (file.bytes.getSize()));
        ASSERT_EQ (actual.getBounds(), expected.getBounds());

        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly), e (expected, juce::Image::BitmapData::readOnly);
        const auto rowBytes = static_cast<size_t> (actual.getWidth() * a.pixelStride);
        int differingRows = 0;

        for (int y = 0; y < actual.getHeight(); ++y)
            differingRows += std::memcmp (a.getLinePointer (y), e.getLinePointer (y), rowBytes) != 0 ? 1 : 0;

        EXPECT_EQ (differingRows, 0) << "the art is stale: regenerate it";
    }
}
