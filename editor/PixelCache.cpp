#include "editor/PixelCache.h"

#include <cmath>

namespace
{
constexpr int stripRows = 32;
} // namespace

PixelCache::PixelCache (bool isOpaque) :
    opaque (isOpaque)
{
}

juce::AffineTransform PixelCache::deviceTransform (juce::Graphics& g, const juce::Component& component)
{
    // The component's place in its window follows from the transforms between them; the context adds
    // only the window's own scale, which shows in its overall pixel scale.
    const auto bounds = component.getLocalBounds().toFloat();
    const auto* window = component.getTopLevelComponent();
    const auto inWindow = window->getLocalArea (&component, bounds);
    const auto scaleX = inWindow.getWidth() / bounds.getWidth();
    const auto scaleY = inWindow.getHeight() / bounds.getHeight();
    const auto windowScale = g.getInternalContext().getPhysicalPixelScaleFactor() / std::sqrt (scaleX * scaleY);

    return juce::AffineTransform::scale (scaleX, scaleY)
        .translated (inWindow.getPosition())
        .scaled (windowScale);
}

void PixelCache::draw (juce::Graphics& g, const juce::Component& component, const Look& look, const Painter& painter)
{
    draw (g, component, component.getLocalBounds(), look, painter);
}

void PixelCache::draw (juce::Graphics& g, const juce::Component& component, juce::Rectangle<int> area, const Look& look, const Painter& painter)
{
    if (area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    // Only a window's own paints are known to land on whole device pixels.
    if (component.getPeer() == nullptr)
    {
        painter (g);
        return;
    }

    const auto device = deviceTransform (g, component);
    const auto pixels = area.toFloat().transformedBy (device).getSmallestIntegerContainer();
    // The image's pixels are the device's: the same painting, moved by whole pixels.
    const auto onImage = device.translated (static_cast<float> (-pixels.getX()), static_cast<float> (-pixels.getY()));

    if (image.isNull() || image.getBounds() != pixels.withZeroOrigin() || onImage != imageTransform || look != imageLook)
    {
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        imageTransform = onImage;
        imageLook = look;
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (onImage);
        painter (imageGraphics);
    }

    // Only the part under the clip: the renderer's cost follows the size of the image it is handed.
    const auto needed = g.getClipBounds().toFloat().transformedBy (imageTransform).getSmallestIntegerContainer().expanded (1).getIntersection (image.getBounds());

    if (needed.isEmpty())
        return;

    // The image lands on whole pixels up to float rounding; only the plain copy rounds that away.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto toComponent = imageTransform.inverted();

    // Repaints scattered over a large image leave a clip of many rectangles far apart. The renderer
    // cuts an image's whole area by each gap between them, so the image goes in strips, and a strip
    // the clip misses is left out. The test is a unit wider all round: the renderer rounds the area
    // it tests to whole pixels.
    for (auto strip = needed; ! strip.isEmpty(); strip.removeFromTop (stripRows))
    {
        const auto part = strip.withHeight (juce::jmin (stripRows, strip.getHeight()));

        if (g.clipRegionIntersects (part.toFloat().transformedBy (toComponent).getSmallestIntegerContainer().expanded (1)))
            g.drawImageTransformed (image.getClippedImage (part),
                                    juce::AffineTransform::translation (static_cast<float> (part.getX()), static_cast<float> (part.getY()))
                                        .followedBy (toComponent));
    }
}
