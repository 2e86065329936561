/*
 * Checks the resources compiled into the binary, and the functions that hand them to the editor,
 * against a hand-written table of names, sizes and pixel dimensions. The first two tests run on
 * that table: one walks the generated resource list in step with it, the other reads the image
 * headers byte by byte and then decodes the same data in full. The later tests cover lookup by
 * name, then the cap images, the typeface and the layout text that faceplateResources builds from
 * the same data.
 */
#include "editor/FaceplateResources.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Decides which header checks a row gets; json and trueType rows are skipped by the image test.
enum class Format
{
    png,
    jpeg,
    json,
    trueType
};

struct Resource
{
    const char* name;
    const char* fileName;
    const char* data;
    int size;
    Format format;
    // Pixels of the whole image, so a filmstrip gives the full strip; zero where the resource is
    // no image.
    int width;
    int height;
    // 1 for a still image, 25 for a strip of 6000 by 240, since 6000 / 240 = 25.
    int frames;
};

// Rows must stand in the order of the generated list, because the first test reads both with one
// index. A new resource needs a row here and a higher count in that test.
const Resource resources[] {
    { "panel_bg_jpg", "panel_bg.jpg", BinaryData::panel_bg_jpg, BinaryData::panel_bg_jpgSize, Format::jpeg, 3200, 1440, 1 },
    { "panel_lit_png", "panel_lit.png", BinaryData::panel_lit_png, BinaryData::panel_lit_pngSize, Format::png, 3200, 1440, 1 },
    { "panel_alt_png", "panel_alt.png", BinaryData::panel_alt_png, BinaryData::panel_alt_pngSize, Format::png, 3200, 1440, 1 },
    { "panel_lit_alt_png", "panel_lit_alt.png", BinaryData::panel_lit_alt_png, BinaryData::panel_lit_alt_pngSize, Format::png, 3200, 1440, 1 },
    { "cap_red_png", "cap_red.png", BinaryData::cap_red_png, BinaryData::cap_red_pngSize, Format::png, 258, 258, 1 },
    { "cap_dark_png", "cap_dark.png", BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize, Format::png, 258, 258, 1 },
    { "cap_blue_png", "cap_blue.png", BinaryData::cap_blue_png, BinaryData::cap_blue_pngSize, Format::png, 258, 258, 1 },
    { "cap_knurl_png", "cap_knurl.png", BinaryData::cap_knurl_png, BinaryData::cap_knurl_pngSize, Format::png, 174, 174, 1 },
    { "cap_knurlBlue_png", "cap_knurlBlue.png", BinaryData::cap_knurlBlue_png, BinaryData::cap_knurlBlue_pngSize, Format::png, 174, 174, 1 },
    { "cap_light_png", "cap_light.png", BinaryData::cap_light_png, BinaryData::cap_light_pngSize, Format::png, 150, 150, 1 },
    { "toggle_vertical_png", "toggle_vertical.png", BinaryData::toggle_vertical_png, BinaryData::toggle_vertical_pngSize, Format::png, 6000, 240, 25 },
    { "toggle_horizontal_png", "toggle_horizontal.png", BinaryData::toggle_horizontal_png, BinaryData::toggle_horizontal_pngSize, Format::png, 6000, 240, 25 },
    { "layout_json", "layout.json", BinaryData::layout_json, BinaryData::layout_jsonSize, Format::json, 0, 0, 0 },
    { "ArchivoNarrowBold_ttf", "ArchivoNarrow-Bold.ttf", BinaryData::ArchivoNarrowBold_ttf, BinaryData::ArchivoNarrowBold_ttfSize, Format::trueType, 0, 0, 0 },
};

// PNG stores its numbers with the highest byte first: 00 00 0c 80 gives 12 * 256 + 128 = 3200.
juce::uint32 bigEndian32 (const char* bytes)
{
    // Plain char may be signed, and a byte such as 0x80 would then turn negative before the shift.
    const auto* b = reinterpret_cast<const juce::uint8*> (bytes);
    return (juce::uint32 { b[0] } << 24) | (juce::uint32 { b[1] } << 16) | (juce::uint32 { b[2] } << 8) | juce::uint32 { b[3] };
}

// The number of colour components in a baseline or progressive JPEG's frame header.
int jpegComponents (const char* data, int size)
{
    const auto* b = reinterpret_cast<const juce::uint8*> (data);

    // Starts behind the two-byte start marker and hops from segment to segment. The bound keeps
    // the furthest byte read, i + 9, inside the data.
    for (int i = 2; i + 9 < size;)
    {
        if (b[i] != 0xff)
            return -1;

        const auto marker = b[i + 1];
        const auto length = (b[i + 2] << 8) | b[i + 3];

        // In a frame header the component count follows the marker (2 bytes), length (2),
        // precision (1), height (2) and width (2), hence offset 9.
        if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2)
            return b[i + 9];

        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // ends at 20, where the next marker must stand.
        i += 2 + length;
    }

    return -1;
}
} // namespace

TEST (EmbeddedResources, TableHoldsTheFourteenFilesInOrder)
{
    // Stops the test on a mismatch, as a longer list would make the loop read past the end of the
    // table.
    ASSERT_EQ (BinaryData::namedResourceListSize, 14);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (resources[i].name);
        EXPECT_STREQ (BinaryData::namedResourceList[i], resources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resources[i].fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resources[i].name), resources[i].fileName);

        int size = -1;
        // Compares addresses, not contents: the lookup must return the embedded array itself.
        EXPECT_EQ (BinaryData::getNamedResource (resources[i].name, size), resources[i].data);
        EXPECT_EQ (size, resources[i].size);
        EXPECT_GT (size, 0);

        // Every resource is followed by two zero bytes, so text resources are zero-terminated.
        EXPECT_EQ (resources[i].data[size], 0);
        EXPECT_EQ (resources[i].data[size + 1], 0);
    }
}

TEST (EmbeddedResources, ImagesHaveTheirFormatsSizesAndFrames)
{
    for (const auto& resource : resources)
    {
        if (resource.format != Format::png && resource.format != Format::jpeg)
            continue;

        SCOPED_TRACE (resource.name);

        if (resource.format == Format::png)
        {
            ASSERT_EQ (std::memcmp (resource.data, "\x89PNG\r\n\x1a\n", 8), 0);
            // The header chunk comes first: 8 signature bytes and a 4-byte length put its name at
            // 12, width at 16, height at 20, bit depth at 24 and colour type at 25.
            ASSERT_EQ (std::memcmp (resource.data + 12, "IHDR", 4), 0);
            EXPECT_EQ (bigEndian32 (resource.data + 16), static_cast<juce::uint32> (resource.width));
            EXPECT_EQ (bigEndian32 (resource.data + 20), static_cast<juce::uint32> (resource.height));
            EXPECT_EQ (static_cast<int> (resource.data[24]), 8) << "bit depth";
            EXPECT_EQ (static_cast<int> (resource.data[25]), 6) << "colour type RGBA";
        }
        else
        {
            ASSERT_EQ (static_cast<juce::uint8> (resource.data[0]), 0xff);
            ASSERT_EQ (static_cast<juce::uint8> (resource.data[1]), 0xd8);
            EXPECT_EQ (jpegComponents (resource.data, resource.size), 3);
        }

        // The checks above read headers only; decoding shows that the data behind them can be used
        // too.
        const auto image = juce::ImageFileFormat::loadFrom (resource.data, static_cast<size_t> (resource.size));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), resource.width);
        EXPECT_EQ (image.getHeight(), resource.height);

        // A filmstrip holds its frames side by side, each a square of the strip's height.
        if (resource.frames > 1)
        {
            EXPECT_EQ (image.getWidth() / image.getHeight(), resource.frames);
            // Integer division drops a remainder, so 6100 / 240 would also give 25; this catches
            // such a strip.
            EXPECT_EQ (image.getWidth() % image.getHeight(), 0);
        }
    }
}

TEST (EmbeddedResources, LookupByNameIsExactAndSafe)
{
    struct Case
    {
        const char* name;
        const char* expected;
        int expectedSize;
    };

    // One exact name, then near misses: a single letter's case, all capitals, a missing suffix, an
    // empty name and a null one.
    const Case cases[] {
        { "cap_knurlBlue_png", BinaryData::cap_knurlBlue_png, BinaryData::cap_knurlBlue_pngSize },
        { "cap_knurlblue_png", nullptr, 0 },
        { "CAP_KNURL_PNG", nullptr, 0 },
        { "cap_knurl", nullptr, 0 },
        { "", nullptr, 0 },
        { nullptr, nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name == nullptr ? "(null)" : c.name);
        // A value no case expects, so a failed lookup passes only if it sets the size to 0 itself.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), c.expected);
        EXPECT_EQ (size, c.expectedSize);
    }

    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("cap_knurlblue_png"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (""), nullptr);
}

// A colour that matches no name exactly, in spelling and case, gets the dark cap.
TEST (EmbeddedResources, CapIsChosenByColour)
{
    const auto decoded = [] (const char* data, int size)
    { return juce::ImageCache::getFromMemory (data, size); };

    const struct
    {
        const char* colour;
        // Holding the image keeps it in use, so the cache still has it when capImage asks for the
        // same data.
        juce::Image expected;
    } cases[] {
        { "red", decoded (BinaryData::cap_red_png, BinaryData::cap_red_pngSize) },
        { "blue", decoded (BinaryData::cap_blue_png, BinaryData::cap_blue_pngSize) },
        { "dark", decoded (BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize) },
        { "knurl", decoded (BinaryData::cap_knurl_png, BinaryData::cap_knurl_pngSize) },
        { "knurlBlue", decoded (BinaryData::cap_knurlBlue_png, BinaryData::cap_knurlBlue_pngSize) },
        { "knurlGreen", decoded (BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize) },
        { "knurlblue", decoded (BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize) },
        { "Red", decoded (BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize) },
        { "", decoded (BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour);
        const auto cap = faceplateResources::capImage (c.colour);
        ASSERT_TRUE (cap.isValid());
        // The cache hands every holder the same decoded image.
        EXPECT_EQ (cap.getPixelData(), c.expected.getPixelData());
    }
}

// The sample text is split after the minus sign because the escape \x92 would otherwise take in
// the digits 24 that follow.
TEST (EmbeddedResources, TypefaceIsArchivoNarrowBoldWithEveryGlyphTheFaceplatePrints)
{
    const auto typeface = faceplateResources::makeTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Archivo Narrow");
    EXPECT_EQ (typeface->getStyle(), "Bold");

    // Minus sign, middle dot, a quarter, the ellipsis and plain ASCII: a missing glyph lays out as glyph 0.
    const juce::String printed = juce::CharPointer_UTF8 ("SERIAL QJV00072 \xe2\x88\x92"
                                                         "24 \xc2\xb7 \xc2\xbc 7.5 kHz \xe2\x80\xa6 +12 dBFS");
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (printed, glyphs, offsets);

    // The loop below uses one index for glyphs and characters, which needs exactly one glyph per
    // character.
    ASSERT_EQ (glyphs.size(), printed.length());

    for (int i = 0; i < glyphs.size(); ++i)
    {
        if (printed[i] == ' ')
            continue;

        EXPECT_NE (glyphs[i], 0) << "character " << i;
    }
}

TEST (EmbeddedResources, LayoutTextIsTheWholeEmbeddedFile)
{
    const auto text = faceplateResources::layoutText();
    // The byte count shows that nothing was cut off or changed in length on the way to a string;
    // the terminating zero is not counted.
    EXPECT_EQ (text.getNumBytesAsUTF8(), static_cast<size_t> (BinaryData::layout_jsonSize));
    EXPECT_TRUE (text.startsWith ("{"));
}
