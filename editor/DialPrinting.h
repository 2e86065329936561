#pragma once

/** The printing on the needle meters' dials, in dial units. The faceplate art prints two of the dials
    and the editor draws the third, so that all three read alike. A dial is designed 284 units wide and
    scales with its face: on the 254-unit faces a dial unit is 0.67 pixel in the smallest window, where
    a number is then 7.5 pixels tall and a word 5.5. */
namespace dialPrinting
{
constexpr float designWidth = 284.0f;
constexpr float numberHeight = 22.0f;
constexpr float numberKerning = -0.03f;
constexpr float numberRadius = 74.0f;
constexpr float wordHeight = 16.0f;
constexpr float captionKerning = 0.12f;
constexpr float captionY = 95.0f;
constexpr float keyY = 114.5f;
} // namespace dialPrinting
