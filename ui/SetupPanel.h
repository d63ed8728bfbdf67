#pragma once

#include "files/StoreDiff.h"
#include "files/StoreFile.h"
#include "session/RackSession.h"
#include "ui/NetworkPanel.h"
#include "ui/widgets/RackButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The transparent layer behind the front panels: the rack buttons (each with a lamp for its rack's link)
// and Save, Load, Setup and Lock along the top; the channel name and notes fields and the store label
// along the bottom. It owns the network control panel and shows it in the "Setup" dialog. Message thread
// only; it edits through the session.
class SetupPanel : public juce::Component,
                   private juce::Button::Listener,
                   private juce::Label::Listener,
                   private juce::MultiTimer,
                   private StoreFile::FieldListener,
                   private RackSession::Listener
{
public:
    // owner: the component the Setup dialog is centred on (the main screen).
    SetupPanel (juce::Component* owner, RackSession& session);
    ~SetupPanel() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    bool keyPressed (const juce::KeyPress&) override;

    NetworkPanel& getNetworkPanel() { return *options; }

    // The link lamp of rack button n; its level is the shown rack's LinkState.
    LedMeter& getLinkLamp (int n) { return rackButtons[(size_t) n].getLamp(); }

    // The keyboard shortcuts' actions: Save and Load through the file chooser, and a rack button.
    void saveStore();
    void loadStore();
    // Shows what a store load changes; true when the user chose Load.
    bool previewAccepted (const StoreDiff&);
    void selectRackOfButton (int button);

    // The controls along the top (rack buttons, Save, Load, Setup, Lock) and along the bottom (each
    // channel's name and notes, the store label), in the order the keyboard and screen readers go
    // through them.
    std::vector<juce::Component*> topControlsInFocusOrder();
    std::vector<juce::Component*> bottomControlsInFocusOrder();

private:
    enum TimerId
    {
        storeLabelTimer = 4     // 2.5 s after a failed store operation: the label is blanked
    };

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void timerCallback (int timerId) override;

    void channelLabelLoaded (int channel, const juce::String& text) override;
    void channelNotesLoaded (int channel, const juce::String& text) override;
    void rackTextsLoaded (int rack) override;
    void rackStateChanged() override;
    void discoveryChanged() override;

    // Gives the rack a channel's name or notes as typed, when the fields accept the text; false when
    // they refuse it.
    bool keepFieldText (int rack, int channel, bool isName, const juce::String& text);

    // Shows the rack buttons and the selected rack's texts in the fields.
    void refresh();
    void showStoreFailure (const char* text);
    void toggleLock();
    void openSetupDialog();
    void closeSetupDialog();

    juce::Component* const owner;
    RackSession& session;
    RackModel& model;
    bool storeLoaded = false;
    juce::String storeName;
    juce::File storeFile;

    juce::TextButton saveButton { "Save" }, loadButton { "Load" }, setupButton { "Setup" }, lockButton { "Lock" };
    std::array<RackButton, rackSlotCount> rackButtons;
    std::unique_ptr<NetworkPanel> options;
    juce::Label storeLabel { "  " };
    std::int32_t lastSelected = 255;   // forces a field refresh at the first tick
    std::array<std::unique_ptr<juce::Label>, channelCount> nameFields, notesFields;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupPanel)
};
