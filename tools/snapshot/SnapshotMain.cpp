// Renders the editor, as the plug-in builds it, to a PNG file:
//     brannoval-snapshot <output.png> [<width in pixels> [<scene>]]
// The width defaults to the design width of 1600; the height follows the editor's aspect ratio.
// Without a scene the picture is the editor alone. A scene opens the editor as a window, shows one of
// its pop-ups on top and takes the screen: "list" (the preset list), "menu" (the "···" menu), "band"
// (a dynamic band's menu), "popup" (a dynamic knob's value popup) or "save" (the name dialog).
// Needs a display (run it under xvfb-run on a headless machine, with no window manager).

#include "ScreenAccess.h"
#include "editor/FaceplateKnob.h"
#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "engine/processor/PluginProcessor.h"
#include "presets/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int designWidth = 1600;
constexpr int designHeight = 774;
constexpr int settleMs = 1000;

// The picture shows a fresh install: no user settings or presets, and no update check (a fresh,
// empty answer in the cache keeps the editor from asking the network).
juce::File useTemporaryHome()
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("brannoval-snapshot-" + juce::String (getpid()), {}, false);

    for (const auto& [variable, folder] : { std::pair<const char*, juce::File> { "HOME", home },
                                            { "XDG_CONFIG_HOME", home.getChildFile (".config") },
                                            { "XDG_DATA_HOME", home.getChildFile (".local/share") },
                                            { "XDG_CACHE_HOME", home.getChildFile (".cache") } })
    {
        folder.createDirectory();
        setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }

    UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs(), {});
    return home;
}

// Lets the editor finish what it posts to the message loop after construction.
void settle()
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (settleMs);

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

template<typename ComponentType>
ComponentType* findChild (juce::Component& parent, const juce::String& name = {})
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ComponentType*> (child); found != nullptr && (name.isEmpty() || child->getName() == name))
            return found;

    return nullptr;
}

juce::MouseEvent pointerAt (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &target, &target, now, position, now, 1, false };
}

/** The HIGH MID band made dynamic, its knob pointing at a threshold of -10 dB while the gain is +2 dB,
    and the pointer resting on the knob's cap. */
FaceplateKnob* restOnDynamicKnob (DruskStripAudioProcessor& processor, juce::Component& editor)
{
    auto* faceplate = findChild<DruskStripAudioProcessorEditor::Faceplate> (editor);
    auto* knob = faceplate != nullptr ? findChild<FaceplateKnob> (*faceplate, "highMidGain") : nullptr;

    if (knob == nullptr)
        return nullptr;

    for (const auto& [id, value] : { std::pair<const char*, float> { "highMidDynamic", 1.0f },
                                     { "highMidDynamicThreshold", -10.0f },
                                     { "highMidGain", 2.0f } })
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    settle();
    const auto cap = knob->layoutKnob.centre - knob->getPosition().toFloat();
    movePointerTo (knob->localPointToGlobal (cap).roundToInt());
    settle();
    knob->mouseMove (pointerAt (*knob, cap, {}));
    return knob;
}

bool openScene (const juce::String& scene, DruskStripAudioProcessor& processor, juce::Component& editor)
{
    auto* bar = findChild<brannoval::presets::PresetBar> (editor);

    if (bar == nullptr)
        return false;

    if (scene == "list")
        bar->showList();
    else if (scene == "menu")
        bar->showMenu();
    else if (scene == "save")
        bar->saveAs();
    else if (scene == "popup")
        return restOnDynamicKnob (processor, editor) != nullptr;
    else if (scene == "band")
    {
        auto* knob = restOnDynamicKnob (processor, editor);

        if (knob == nullptr)
            return false;

        const auto cap = knob->layoutKnob.centre - knob->getPosition().toFloat();
        knob->mouseDown (pointerAt (*knob, cap, juce::ModifierKeys::rightButtonModifier));
        knob->mouseUp (pointerAt (*knob, cap, {}));
    }
    else
        return false;

    return true;
}

int snapshot (const juce::File& output, int width, const juce::String& scene)
{
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    editor->setSize (width, juce::roundToInt (static_cast<double> (width) * designHeight / designWidth));

    if (scene.isNotEmpty())
    {
        tolerateBareXServer();
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    settle();

    // A menu stays open only while a window of its process has the keyboard focus.
    if (scene.isNotEmpty())
        editor->grabKeyboardFocus();

    if (scene.isNotEmpty() && ! openScene (scene, processor, *editor))
    {
        std::cerr << "cannot show the scene " << scene << "\n";
        return 1;
    }

    settle();
    const auto image = scene.isEmpty() ? editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f) : grabScreen();
    juce::PopupMenu::dismissAllActiveMenus();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    settle();

    if (! writePng (image, output))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << " " << image.getWidth() << " x " << image.getHeight() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto width = argc >= 3 ? std::atoi (argv[2]) : designWidth;
    const juce::String scene = argc == 4 ? argv[3] : "";

    if (argc < 2 || argc > 4 || width < 1000 || width > 2400)
    {
        std::cerr << "usage: brannoval-snapshot <output.png> [<width in pixels, 1000 to 2400> [list|menu|band|popup|save]]\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto home = useTemporaryHome();
    auto result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = snapshot (output, width, scene);
    }
    home.deleteRecursively();
    return result;
}
