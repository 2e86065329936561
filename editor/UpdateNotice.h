#pragma once

#include "editor/FrameTicker.h"
#include "editor/UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The amber "UPDATE AVAILABLE" line under the serial plate: shown once the update check has found a
    newer version; a click opens the download page. */
class UpdateNotice : public juce::Component
{
public:
    /** `check` may be null: the notice then never shows. */
    UpdateNotice (juce::Typeface::Ptr typeface, UpdateCheck* check);
    ~UpdateNotice() override;

    /** Starts the check, then looks at its answer once a second until it has seen an update. Only the
        first call does anything; without a check nothing happens. */
    void startCheck();
    bool isPolling() const;

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    bool isUpdateAvailable() const;
    void poll();

    UpdateCheck* updateCheck;
    juce::Typeface::Ptr typeface;
    bool checkStarted = false;
    bool shown = false;
    FrameTicker updatePoll { *this, [this]
                             { poll(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotice)
};
