/*
 * Holds the wording of the help overlay as plain data: productTips pairs a gesture with its
 * effect, and sections groups control descriptions under panel headings. Both put key names
 * together from the strings at the top, so the same sentences suit each platform. Nothing here
 * reads the controls or their parameters, so a gesture or range changed elsewhere has to be
 * changed in these texts too.
 */
#include "editor/FaceplateHelp.h"

namespace faceplateHelp
{
namespace
{
// The knobs read the platform's command and option keys, which Linux and Windows keyboards label
// Ctrl and Alt.
#if JUCE_MAC
    const juce::String commandKey { "Command" };
    // With these names optionStandIn reads Command+Shift, the pair that FaceplateKnob::holdsOption
    // accepts beside Option itself.
    const juce::String optionKey { "Option" };
#else
    // JUCE maps its command modifier to Ctrl outside macOS, so this name fits the isCommandDown
    // checks in FaceplateKnob, and optionStandIn becomes Ctrl+Shift.
    const juce::String commandKey { "Ctrl" };
    const juce::String optionKey { "Alt" };
#endif
    // What the knobs take for Option where the window manager keeps Alt-clicks and Alt-drags.
    const juce::String optionStandIn = commandKey + "+Shift";
} // namespace

// Builds a new list on each call. The key strings are initialised at run time, so a call from
// another file's static initialiser could come before they exist.
std::vector<brannoval::presets::PresetBar::Tip> productTips()
{
    // In each pair the gesture comes first and its result second. The key name is joined to the
    // rest, so off macOS the first tip begins "Ctrl-click an EQ GAIN knob".
    return { { commandKey + "-click an EQ GAIN knob", "Makes the band dynamic (THRESH); again for regular EQ" },
             { optionKey + "-drag or " + optionStandIn + "-drag a THRESH knob", "Sets that band's gain" },
             { "Right-click an EQ GAIN knob", "The band's dynamic EQ menu" },
             { "Click METER IN | OUT", "The right-hand meter shows the input or the output" },
             { "Click the output meter", "Switches it between VU and dBFS" },
             { "IN under a section", "Switches that section in or out" } };
}

std::vector<brannoval::presets::PresetBar::Section> sections()
{
    // Each section is a title followed by pairs of control name and description. The ranges are
    // typed in by hand: the 12 dB limit in the Dynamic EQ text, for example, matches maximumCutDb
    // in DynamicBand.cpp and has to move with it.
    return {
        { "Input",
          { { "LEVEL", "Gain into the strip, -12 to +12 dB. Push it to drive the compressor and tape harder." },
            { "LOW CUT", "A gentle 12 dB per octave high-pass, from 20 to 300 Hz (or off), to clear rumble and boom." },
            { "HIGH CUT", "A 12 dB per octave low-pass, from 20 down to 6 kHz (or off), to tame fizz and hiss." } } },
        { "EQ",
          { { "LOW, LOW MIDS, HIGH MIDS, HIGHS",
              "Each band picks from a few hand-chosen frequencies, as on a 1960s console: 30 to 100 Hz, 200 to 600 Hz, 800 Hz to 5 kHz, 6 to 16 kHz." },
            { "SHAPE and Q",
              "LOW and HIGHS sweep from a shelf to a wide or narrow bell; the mids' Q runs from broad and musical to narrow and surgical." },
            { "GAIN", "Boost or cut each band by up to 12 dB. The curves are broad and forgiving." },
            { "Dynamic EQ",
              commandKey + "-click a GAIN knob and it becomes THRESH: the band is cut (about 3:1, up to 12 dB) only when its own level goes over the threshold, in dBFS. The blue ring shows the cut. " + optionKey + "-drag (or " + optionStandIn + "-drag) still sets the band's gain. " + commandKey + "-click again for regular EQ." } } },
        { "Compressor",
          { { "MU / FET", "MU is a smooth vari-mu tube compressor, gentle and gluey; FET is a fast, punchy 1176-style one." },
            { "THRESHOLD", "Level where compression starts, 0 to -40 dB. The blue ring shows the gain reduction." },
            { "RATIO", "How hard it squeezes above the threshold, 1.5:1 to 20:1." },
            { "ATTACK and RELEASE", "How fast it grabs (0.1 to 100 ms) and lets go (50 ms to 1 s). Slower attack lets transients through." },
            { "MAKEUP", "Gain after the compressor, 0 to 12 dB, on top of a little automatic makeup." },
            { "MIX", "Blends the dry signal back in for parallel compression." } } },
        { "Transient",
          { { "PUNCH", "Turns the start of each hit up or down: more snap, or softer attacks." },
            { "SUSTAIN", "Turns what follows the hit up or down: more ring and room, or tighter and drier." },
            { "PRE / POST", "Before or after the compressor." } } },
        { "Tape",
          { { "TAPE TYPE", "Cassette, 7.5, 15 or 30 IPS: slower is warmer and darker with more wobble, faster is cleaner and more open." },
            { "SATURATION", "How hard the tape is driven: from a little warmth to thick, compressed grit." },
            { "WOW / FLUTTER", "The slow and fast pitch wobble of a real transport." },
            { "BIAS", "Left under-biases the tape (driven harder, darker); right over-biases it (a little softer on top). Centre is neutral." },
            { "TAPE MIX", "Blends the tape with the untaped signal." } } },
        { "Output",
          { { "WIDTH", "Stereo width, 0 (mono) to 150%; 100% is as recorded." },
            { "LIMIT", "A brickwall limiter after the output level: 0 is off, down to -12 dB." },
            { "LEVEL", "Final output, -12 to +12 dB." },
            { "POWER", "Bypasses the whole strip." } } },
    };
}
} // namespace faceplateHelp
