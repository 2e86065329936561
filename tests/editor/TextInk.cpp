/*
 * Snapshots part of a component into an image and finds the text in it by colour alone. isInk
 * classifies a single pixel, lines cuts the picture into inked bands of rows, glyphs cuts one such
 * band into inked runs of columns, and problemsOf turns the resulting boxes into a readable list
 * of faults. The image is taken in the constructor, so later changes to the component do not show
 * in it. Boxes stay in picture pixels; heights are converted to screen pixels just before they are
 * compared with a limit or printed.
 */
#include "TextInk.h"

namespace textInk
{
namespace
{
    // The limits are in screen pixels. At a fineness of 4, a capital passes from 28 picture pixels
    // on: 28 / 4 = 7.0, while 27 give 6.75.
    constexpr float smallestCapitalPixels = 7.0f;
    constexpr float smallestSmallLetterPixels = 5.0f;
    // How far, as a share of the way from the ground to the text colour, an inked pixel may lie off
    // that way: antialiased text lies on it, an outline in a neighbouring colour does not.
    constexpr float maximumOffLine = 0.15f;
    // Glyphs shorter than this share of the tallest are marks: dots, commas, hyphens.
    constexpr float letterShareOfTallest = 0.4f;

    float screenPixels (int picturePixels)
    {
        return static_cast<float> (picturePixels) / fineness;
    }

    // Spaces leave no ink, so they must not count when glyphs are held against characters: "Show
    // presets folder" allows 17 glyphs, not 19.
    juce::String withoutSpaces (const juce::String& text)
    {
        return text.removeCharacters (" ");
    }
} // namespace

Picture::Picture (juce::Component& component, juce::Rectangle<int> area, float screenScale, juce::Colour textColour, juce::Colour groundColour) :
    image (component.createComponentSnapshot (area, true, screenScale * fineness)),
    text (textColour),
    ground (groundColour)
{
}

// Projects the pixel's offset from the ground onto the way from ground to text. With white text on
// black, a grey of 200 lies 0.78 of the way and exactly on it, so it is ink. Yellow (255, 255, 0)
// lies 0.67 of the way but far off it, 43350 against a limit of about 4389, so it is not.
bool Picture::isInk (int x, int y) const
{
    const auto pixel = image.getPixelAt (x, y);
    const float towardText[] { static_cast<float> (text.getRed() - ground.getRed()), static_cast<float> (text.getGreen() - ground.getGreen()),
                               static_cast<float> (text.getBlue() - ground.getBlue()) };
    const float fromGround[] { static_cast<float> (pixel.getRed() - ground.getRed()), static_cast<float> (pixel.getGreen() - ground.getGreen()),
                               static_cast<float> (pixel.getBlue() - ground.getBlue()) };
    float along = 0.0f, length = 0.0f;

    for (int i = 0; i < 3; ++i)
    {
        along += towardText[i] * fromGround[i];
        length += towardText[i] * towardText[i];
    }

    // Equal text and ground colours give a length of zero. That test comes first, so nothing is
    // divided by zero and no pixel counts as ink.
    if (length <= 0.0f || along / length < 0.5f)
        return false;

    const auto share = along / length;
    float offLine = 0.0f;

    for (int i = 0; i < 3; ++i)
        offLine += juce::square (fromGround[i] - share * towardText[i]);

    // Both sides are squares, as length is the squared distance between the two colours; no root
    // is needed.
    return offLine <= juce::square (maximumOffLine) * length;
}

bool Picture::inkOnEdge() const
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (isInk (x, 0) || isInk (x, image.getHeight() - 1))
            return true;

    for (int y = 0; y < image.getHeight(); ++y)
        if (isInk (0, y) || isInk (image.getWidth() - 1, y))
            return true;

    return false;
}

std::vector<juce::Rectangle<int>> Picture::lines() const
{
    std::vector<juce::Rectangle<int>> found;
    int top = -1;

    // Runs one row past the bottom. That extra row counts as clear and closes a band that reaches
    // the last row.
    for (int y = 0; y <= image.getHeight(); ++y)
    {
        bool inked = false;

        for (int x = 0; y < image.getHeight() && x < image.getWidth() && ! inked; ++x)
            inked = isInk (x, y);

        if (inked && top < 0)
            top = y;

        if (! inked && top >= 0)
        {
            // y is the first clear row and stays outside the band: ink in rows 3 to 10 is closed
            // at y = 11 with a height of 8.
            found.push_back ({ 0, top, image.getWidth(), y - top });
            top = -1;
        }
    }

    return found;
}

std::vector<juce::Rectangle<int>> Picture::glyphs (juce::Rectangle<int> line) const
{
    std::vector<juce::Rectangle<int>> found;
    juce::Rectangle<int> glyph;
    bool open = false;

    // One column past the right edge closes the last glyph, as in lines. An empty line gives no
    // glyphs.
    for (int x = line.getX(); x <= line.getRight(); ++x)
    {
        int inkTop = -1, inkBottom = -1;

        for (int y = line.getY(); x < line.getRight() && y < line.getBottom(); ++y)
            if (isInk (x, y))
            {
                inkTop = inkTop < 0 ? y : inkTop;
                inkBottom = y;
            }

        if (inkTop >= 0)
        {
            // The column spans from its first to its last inked pixel, gaps included, so the dot
            // and stem of an "i" make one glyph.
            const juce::Rectangle<int> column (x, inkTop, 1, inkBottom - inkTop + 1);
            glyph = open ? glyph.getUnion (column) : column;
            open = true;
        }
        else if (open)
        {
            found.push_back (glyph);
            open = false;
        }
    }

    return found;
}

juce::String problemsOf (const Picture& picture, juce::Rectangle<int> line, const juce::String& expected)
{
    juce::StringArray problems;
    const auto characters = withoutSpaces (expected);
    const auto glyphs = picture.glyphs (line);

    // Leaving here keeps front() and back() below from being called on an empty list.
    if (glyphs.empty() || characters.isEmpty())
        return "\"" + expected + "\": no ink";

    auto tallest = 0;

    for (const auto& glyph : glyphs)
        tallest = juce::jmax (tallest, glyph.getHeight());

    // With a tallest glyph of 32 picture pixels the limit is 12.8: a height of 13 is a letter, 12
    // is a mark.
    const auto isLetterOrDigit = [tallest] (juce::Rectangle<int> glyph)
    { return static_cast<float> (glyph.getHeight()) >= letterShareOfTallest * static_cast<float> (tallest); };

    auto smallestLetter = tallest;

    for (const auto& glyph : glyphs)
        if (isLetterOrDigit (glyph))
            smallestLetter = juce::jmin (smallestLetter, glyph.getHeight());

    const auto hasSmallLetters = characters.containsAnyOf ("abcdefghijklmnopqrstuvwxyz");
    const auto first = screenPixels (glyphs.front().getHeight());
    const auto smallest = screenPixels (smallestLetter);

    if (first < smallestCapitalPixels)
        problems.add ("first glyph " + juce::String (first, 2) + " px");

    if (smallest < (hasSmallLetters ? smallestSmallLetterPixels : smallestCapitalPixels))
        problems.add ("smallest letter " + juce::String (smallest, 2) + " px");

    // Fewer glyphs than characters is no problem, because letters that touch are found as one.
    if (static_cast<int> (glyphs.size()) > characters.length())
        problems.add (juce::String (static_cast<int> (glyphs.size())) + " glyphs for " + juce::String (characters.length()) + " characters");

    // Text that ends in punctuation, such as "Name for this preset:", is exempt from this test.
    if (juce::CharacterFunctions::isLetterOrDigit (characters.getLastCharacter()) && ! isLetterOrDigit (glyphs.back()))
        problems.add ("ends in a mark");

    // Looks at the edge of the whole picture, not just of this line.
    if (picture.inkOnEdge())
        problems.add ("ink on the edge");

    return problems.isEmpty() ? juce::String() : "\"" + expected + "\": " + problems.joinIntoString (", ");
}

juce::String heightsOf (const Picture& picture, juce::Rectangle<int> line)
{
    juce::StringArray heights;

    for (const auto& glyph : picture.glyphs (line))
        heights.add (juce::String (screenPixels (glyph.getHeight()), 2));

    return "glyph heights in pixels: " + heights.joinIntoString (" ");
}

} // namespace textInk
