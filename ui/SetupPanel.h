#pragma once

#include "ui/NetworkPanel.h"
#include "model/RackModel.h"
#include "platform/Platform.h"
#include "setup/RackLabelFile.h"
#include "setup/StoreFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The transparent layer behind the front panels: the rack buttons and Save, Load, Setup and Lock along
// the top; the channel name and notes fields and the store label along the bottom. It owns the network
// control panel and shows it in the "Setup" dialog, and it runs the application's housekeeping on its
// timers: info requests, the rack-wide push after a rack connects, the per-rack label files, the field
// refresh. Message thread only; the rack workers read the flags and values it writes.
class SetupPanel : public juce::Component,
                      private juce::Button::Listener,
                      private juce::Label::Listener,
                      private juce::MultiTimer,
                      private StoreFile::FieldListener
{
public:
    // Where the panel works: the networks its discovery sweeps, and the folders of the settings and
    // label files (the application's own; tests and tools give folders of their own).
    struct Places
    {
        NetworkDiscovery::Settings discovery;
        juce::File dataFolder = Platform::dataFolder();
        juce::File earlierDataFolder = Platform::secondDataFolder();   // read only, see Settings::setUp
    };

    // owner: the component the Setup dialog is centred on (the main screen).
    SetupPanel (juce::Component* owner, RackModel* model, Places places);
    ~SetupPanel() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    bool keyPressed (const juce::KeyPress&) override;

    NetworkPanel& getNetworkPanel() { return *options; }

    // The keyboard shortcuts' actions: Save and Load through the file chooser, and a rack button.
    void saveStore();
    void loadStore();
    void selectRackOfButton (int button);

    // The controls along the top (rack buttons, Save, Load, Setup, Lock) and along the bottom (each
    // channel's name and notes, the store label), in the order the keyboard and screen readers go
    // through them.
    std::vector<juce::Component*> topControlsInFocusOrder();
    std::vector<juce::Component*> bottomControlsInFocusOrder();

private:
    enum TimerId
    {
        refreshTimer = 0,       // 100 ms: rack buttons, fields, new connections
        infoTimer = 1,          // 1 s: every slot is asked for its state
        pushTimer = 2,          // 2 s after a connection: rack-wide settings pushed
        storeLabelTimer = 4,    // 2.5 s after a failed store operation: the label is blanked
        labelFilesTimer = 5     // 1 s: per-rack label files
    };

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void timerCallback (int timerId) override;

    void channelLabelLoaded (int channel, const juce::String& text) override;
    void channelNotesLoaded (int channel, const juce::String& text) override;

    void refreshTick();
    void pushRackWideSettings();
    void labelFilesTick();
    void showStoreFailure (const char* text);
    void toggleLock();
    void openSetupDialog();
    void closeSetupDialog();

    juce::Component* const owner;
    RackModel& model;
    bool storeLoaded = false;
    juce::String storeName;
    juce::File storeFile;
    juce::ApplicationProperties settings;

    juce::TextButton saveButton { "Save" }, loadButton { "Load" }, setupButton { "Setup" }, lockButton { "Lock" };
    std::array<juce::TextButton, rackSlotCount> rackButtons;
    std::unique_ptr<NetworkPanel> options;
    juce::Label storeLabel { "  " };
    std::int32_t lastSelected = 255;   // forces a field refresh at the first tick
    bool fieldsRefresh = false;
    std::array<std::unique_ptr<juce::Label>, channelCount> nameFields, notesFields;

    // The label files, and each slot's sixteen label and notes texts as the last tick of timer 5 saw
    // them (a change is written to the rack's label file).
    RackLabelFile labelFiles;
    std::array<juce::StringArray, rackSlotCount> textsAtLastTick;
    bool firstLabelFilesTick = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupPanel)
};
