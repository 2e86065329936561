// The X headers and the framework's X11 connection, as its own extra modules take them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/LiveModifiers.h"

namespace liveModifiers
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    /** The X modifier bit that Alt is mapped to: usually Mod1, but a keymap may choose another. */
    unsigned int altMask (::Display* display, juce::X11Symbols& x11)
    {
        // The map holds eight rows of max_keypermod key codes, and a row's index is its modifier's
        // bit: Alt found in row 3 gives 1 << 3, which is Mod1Mask.
        const auto altCode = x11.xKeysymToKeycode (display, XK_Alt_L);
        auto* mapping = x11.xGetModifierMapping (display);
        unsigned int mask = 0;

        if (mapping == nullptr)
            return Mod1Mask;

        for (int modifier = 0; modifier < 8 && mask == 0; ++modifier)
            for (int key = 0; key < mapping->max_keypermod; ++key)
                if (mapping->modifiermap[modifier * mapping->max_keypermod + key] == altCode)
                    mask = 1u << modifier;

        // The mapping was allocated by Xlib for the caller, so it is freed before returning.
        x11.xFreeModifiermap (mapping);
        return mask != 0 ? mask : static_cast<unsigned int> (Mod1Mask);
    }
} // namespace

// Asks the X server for the keys held now; without a display or an answer it falls back to the
// framework's last known state.
juce::ModifierKeys keys()
{
    const auto known = juce::ModifierKeys::currentModifiers;
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return known;

    auto& x11 = *juce::X11Symbols::getInstance();
    // Held to the end of the function, so it covers the lookups in altMask as well.
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    ::Window root {}, child {};
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int state = 0;

    // False means that the pointer is on another screen.
    if (x11.xQueryPointer (display, x11.xRootWindow (display, x11.xDefaultScreen (display)),
                           &root, &child, &rootX, &rootY, &windowX, &windowY, &state) == False)
        return known;

    // Only these three flags are replaced; the others, such as the mouse buttons, stay as the
    // framework knew them.
    auto flags = known.withoutFlags (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    if ((state & ShiftMask) != 0)
        flags = flags.withFlags (juce::ModifierKeys::shiftModifier);

    if ((state & ControlMask) != 0)
        flags = flags.withFlags (juce::ModifierKeys::ctrlModifier);

    if ((state & altMask (display, x11)) != 0)
        flags = flags.withFlags (juce::ModifierKeys::altModifier);

    return flags;
}
#else
juce::ModifierKeys keys()
{
    // Here the framework itself can ask the system for the current state.
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}
#endif
} // namespace liveModifiers
