/*
 * Hands out the data embedded in the binary as ready-to-use typeface, text and image objects. Cap
 * colours are resolved to an image here, and both fixed and looked-up caps go through the same
 * cached decoding.
 */
#include "editor/FaceplateResources.h"

#include <BinaryData.h>

namespace faceplateResources
{
juce::Typeface::Ptr makeTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::ArchivoNarrowBold_ttf,
                                                    static_cast<size_t> (BinaryData::ArchivoNarrowBold_ttfSize));
}

juce::String layoutText()
{
    return juce::String::createStringFromData (BinaryData::layout_json, BinaryData::layout_jsonSize);
}

juce::Image image (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image capImage (const juce::String& colour)
{
    if (colour == "red")
        return image (BinaryData::cap_red_png, BinaryData::cap_red_pngSize);

    if (colour == "blue")
        return image (BinaryData::cap_blue_png, BinaryData::cap_blue_pngSize);

    // The resource name is built from the colour, so "knurlA" looks up "cap_knurlA_png". A name
    // with no embedded resource gives null and falls through to the dark cap.
    if (colour.startsWith ("knurl"))
    {
        int size = 0;
        const auto resourceName = "cap_" + colour + "_png";

        if (const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size))
            return image (data, size);
    }

    return image (BinaryData::cap_dark_png, BinaryData::cap_dark_pngSize);
}
} // namespace faceplateResources
