/*
 * Turns the drawn panel, knob caps and lever strips into named, encoded files held in memory. The
 * panel comes first because its knob printing goes into the layout text, together with the widths
 * of the caps. The background is encoded as JPEG and the other images as PNG.
 */
#include "tools/art/ArtGenerator.h"

#include "tools/art/CapArt.h"
#include "tools/art/LayoutWriter.h"
#include "tools/art/PanelArt.h"

namespace
{
constexpr float backgroundJpegQuality = 0.9f;

juce::MemoryBlock encode (const juce::Image& image, juce::ImageFileFormat& format)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream (bytes, false);
    format.writeImageToStream (image, stream);
    // The stream lets the block grow beyond what is written; flushing trims it to the exact size,
    // which must happen before the block is returned.
    stream.flush();
    return bytes;
}

juce::MemoryBlock png (const juce::Image& image)
{
    juce::PNGImageFormat format;
    return encode (image, format);
}

juce::MemoryBlock jpeg (const juce::Image& image)
{
    juce::JPEGImageFormat format;
    format.setQuality (backgroundJpegQuality);
    // JPEG stores no transparency, so the alpha channel is dropped before encoding.
    return encode (image.convertedToFormat (juce::Image::RGB), format);
}
} // namespace

namespace artGenerator
{
std::vector<GeneratedFile> generate (const void* typefaceBytes, size_t typefaceSize)
{
    const PanelArt panel (juce::Typeface::createSystemTypefaceFor (typefaceBytes, typefaceSize));

    const auto red = capArt::pointerCap (juce::Colour (0xffa8251d));
    const auto dark = capArt::pointerCap (juce::Colour (0xff24272b));
    const auto blue = capArt::pointerCap (juce::Colour (0xff44607e));
    const auto knurl = capArt::knurledCap (juce::Colour (0xff4a4d52));
    const auto knurlBlue = capArt::knurledCap (juce::Colour (0xff556a82));
    const auto light = capArt::capLight();

    // One width stands for each kind of cap, since the colour does not change the size: red for
    // the pointer caps, knurl for both knurled ones.
    const auto layout = layoutWriter::layoutJson (panel.knobPrinting, red.getWidth(), knurl.getWidth(), light.getWidth());

    return {
        { "panel_bg.jpg", jpeg (panel.background) },
        { "panel_lit.png", png (panel.lit) },
        { "panel_alt.png", png (panel.alternate) },
        { "panel_lit_alt.png", png (panel.litAlternate) },
        { "cap_red.png", png (red) },
        { "cap_dark.png", png (dark) },
        { "cap_blue.png", png (blue) },
        { "cap_knurl.png", png (knurl) },
        { "cap_knurlBlue.png", png (knurlBlue) },
        { "cap_light.png", png (light) },
        { "toggle_vertical.png", png (leverArt::filmstrip (false)) },
        { "toggle_horizontal.png", png (leverArt::filmstrip (true)) },
        { "layout.json", juce::MemoryBlock (layout.toRawUTF8(), layout.getNumBytesAsUTF8()) },
    };
}
} // namespace artGenerator
