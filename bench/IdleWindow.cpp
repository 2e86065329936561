// The framework's own idle cost on a display: a window the size of the standalone application's, with
// nothing in it that ticks, for bench/standalone-idle.sh to measure beside the application itself.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The standalone application's title, which the benchmark looks for, over a content that only paints. */
class IdleWindow : public juce::DocumentWindow
{
public:
    IdleWindow() :
        juce::DocumentWindow ("Brannoval Channel Strip", juce::Colours::darkgrey, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
        content.setSize (1200, 580);
        setContentNonOwned (&content, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::quit(); }

private:
    struct Content : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1c262e)); }
    };

    Content content;
};

/** An application as the standalone one is, so that the framework sets up the display as it does there. */
class IdleWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Brannoval idle window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise (const juce::String&) override { window = std::make_unique<IdleWindow>(); }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<IdleWindow> window;
};

juce::JUCEApplicationBase* createApplication()
{
    return new IdleWindowApplication();
}
} // namespace

// What the framework's application macro does, which the plug-in's shared code does not allow.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
