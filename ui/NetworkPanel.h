#pragma once

#include "session/RackSession.h"
#include "ui/ScaleChooser.h"
#include "ui/WebRemotePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The network control panel, shown in the setup panel's "Setup" dialog: the racks that discovery
// found with a tick box each (the ticked ones are assigned to rack slots), a drop-down list of every
// device found with its information, and the device actions (Rename, Identify, Set To Default), a new
// sweep, the console-control program, the version lines with the OSC service's state, and the
// remembered choice to start OSC. The session's discovery does the work; the
// panel shows what it found. Identify and Rename wait for the device on the session's request thread,
// never here; their result ("done", "no answer") shows beside the buttons. Message thread only.
class NetworkPanel : public juce::Component,
                     private juce::Button::Listener,
                     private juce::ComboBox::Listener,
                     private RackSession::Listener
{
public:
    static constexpr int width = 900;
    static constexpr int height = 220 + WebRemotePanel::height;

    explicit NetworkPanel (RackSession& session);
    ~NetworkPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    // The window scale choice in the Information group; its owner decides what a choice does.
    ScaleChooser& getScaleChooser() { return scaleChooser; }

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void discoveryChanged() override;

    void showRacks();
    void selectDeviceByAddress (const juce::String& address);
    void showDeviceInfo();
    void showVersionInfo();

    // The record of the drop-down list's selected item, or nullptr when no device is chosen.
    const DeviceRecord* chosenDevice() const;

    void renameChosenDevice();
    void identifyChosenDevice();

    // What became of an identify or rename request: "Rename: sending...", then "done" or "no answer".
    void showRequest (const juce::String& request, const juce::String& state);
    std::function<void (bool)> showRequestResult (const juce::String& request, std::function<void()> thenDo = {});
    void setChosenRackToDefault();
    void scanNetwork();
    void rackToggleClicked (int row);
    void rememberOsc();

    RackSession& session;
    RackModel& model;
    bool lastIdle = true;

    // The list as the rows and the drop-down list show it.
    size_t deviceCount = 0;
    std::vector<DeviceRecord> deviceCopy;

    juce::GroupComponent foundGroup { "Found", TRANS ("Select Racks to Control") };
    std::array<juce::ToggleButton, rackRowCount> rackToggles;
    std::array<juce::Label, rackRowCount> addressLabels;
    juce::GroupComponent networkGroup { "Network Control", TRANS ("Network Control") };
    juce::GroupComponent informationGroup { "informationGroup", TRANS ("Information") };
    juce::TextButton exitButton { "exit" };
    juce::Label versionLabel { "GUIVersion" };
    juce::ToggleButton oscToggle { "oscToggle" };
    juce::TextButton rescanButton { "Rescan" };
    juce::TextButton resetButton { "Reset" };
    juce::TextButton consoleButton { "5190Link" };
    juce::TextButton renameButton { "Rename" };
    juce::TextButton identifyButton { "Identify" };
    juce::Label devicesLabel { "TarnDevices" };
    juce::Label deviceInfoLabel { "deviceInfo" };
    juce::ComboBox deviceChooser { "deviceChooser" };
    juce::Label statusLabel { "statusInfo" };
    juce::Label requestLabel { "requestResult" };
    ScaleChooser scaleChooser;
    WebRemotePanel webRemotePanel { session };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkPanel)
};
