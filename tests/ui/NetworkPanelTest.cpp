/*
 * Tests the network panel against fake racks that answer discovery on a loopback network. Each
 * test builds a PanelOnFakeNetwork, which starts the fakes first, then a RackSession that sweeps
 * their port from an emptied data folder, then the panel over that session. Components are found
 * by name and row, driven by clicks and drop-down choices, and the message loop is pumped until
 * the sweep, rename or identify outcome shows. A RecordingPresenter stands in for the dialogs and
 * message boxes: its answerDialog scripts the user's reply and its records are checked afterwards.
 */
#include "ui/NetworkPanel.h"

#include "support/ComponentSearch.h"
#include "support/FakeDiscoveryDevice.h"
#include "support/ModalHost.h"
#include "support/ModelSteps.h"
#include "support/RecordingPresenter.h"
#include "support/TestDataFolder.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
    // Every sweep of these tests covers one loopback /24 on a free port; fake racks answer there.
    constexpr const char* network = "127.0.41.";

    std::string hostOf (int host) { return network + std::to_string (host); }
    juce::String hostText (int host) { return juce::String (hostOf (host)); }

    // Builds a fake that answers at the given host with the given name and the MAC that fakeMac
    // gives for the host; it answers with Answer::record unless told otherwise.
    FakeDeviceNetwork::Member rack (int host, const std::string& name,
                                    FakeDiscoveryDevice::Answer answer = FakeDiscoveryDevice::Answer::record)
    {
        FakeDiscoveryDevice::Identity identity;
        identity.name = name;
        identity.mac = fakeMac (host);
        return { hostOf (host), identity, answer };
    }

    // The session is told that the machine's only address is host 1 of the test network, and it
    // probes on the fakes' own port, so the probes land on the fakes.
    NetworkDiscovery::Settings sweepOf (const FakeDeviceNetwork& fakes, int replyWaitMs)
    {
        NetworkDiscovery::Settings settings;
        settings.localAddresses = [] { return std::vector<juce::String> { juce::String (hostOf (1)) }; };
        settings.port = fakes.port();
        settings.replyWaitMs = replyWaitMs;
        return settings;
    }

    // A reply wait longer than any test holds a fake's replies, so that no probe gives up meanwhile.
    constexpr int outlastsHeldReplies = 120000;

    // A session that sweeps the fakes' network, with settings and label files in the test's own data
    // folder, emptied first.
    std::unique_ptr<RackSession> makeSession (const FakeDeviceNetwork& fakes,
                                              const std::function<void (RackModel&)>& beforeStart,
                                              int replyWaitMs)
    {
        // Emptied before the session exists, so no settings or remembered MACs from an earlier
        // test are read at start.
        emptyDataFolder();
        RackSession::Places places;
        places.discovery = sweepOf (fakes, replyWaitMs);
        // The panel is tested on its own: the slots' workers stay in their start delay for the whole
        // test, so the requests the panel makes of them stay to be seen.
        places.workerStartDelayMs = 10 * 60 * 1000;
        // Constructing the session reads its settings; beforeStart below can still change the
        // model before the panel is built and before any sweep result arrives.
        auto session = std::make_unique<RackSession> (std::move (places));

        if (beforeStart)
            beforeStart (session->model());

        return session;
    }

    // Members are built in declaration order, so the fakes exist before makeSession reads their
    // port, and model can only bind once session is set.
    struct PanelOnFakeNetwork
    {
        RecordingPresenter presenter;
        FakeDeviceNetwork fakes;
        std::unique_ptr<RackSession> session;
        std::unique_ptr<::NetworkPanel> panel;
        RackModel& model;

        // beforeStart acts on the model before the panel exists and before the session's first sweep
        // has results (the session's settings are read by then).
        explicit PanelOnFakeNetwork (const std::vector<FakeDeviceNetwork::Member>& racks,
                                     std::function<void (RackModel&)> beforeStart = {},
                                     int replyWaitMs = NetworkDiscovery::defaultWaitMs)
            : fakes (racks), session (makeSession (fakes, beforeStart, replyWaitMs)), model (session->model())
        {
            panel = std::make_unique<::NetworkPanel> (*session);
        }

        // The panel holds the session, so it goes first; both go before the fakes and the
        // presenter, which are destroyed after this body.
        ~PanelOnFakeNetwork()
        {
            panel.reset();
            session.reset();
        }

        // Each finder dereferences the search result, so the named component must exist; the row
        // forms pick the nth child with that name.
        juce::TextButton& button (const char* name) { return *findChild<juce::TextButton> (*panel, name); }
        juce::ToggleButton& toggle (size_t row) { return *findChild<juce::ToggleButton> (*panel, "Ctrl Me", row); }
        juce::Label& addressLabel (size_t row) { return *findChild<juce::Label> (*panel, " ", row); }
        juce::Label& label (const char* name) { return *findChild<juce::Label> (*panel, name); }
        juce::ComboBox& chooser() { return *findChild<juce::ComboBox> (*panel, "deviceChooser"); }

        // The Rescan button reads "Discovering..." while a sweep runs and "Scan Network" once it
        // has ended.
        bool sweepEnded() { return button ("Rescan").getButtonText() == "Scan Network"; }

        // Waits until the panel has seen its sweep end and lists the given number of devices.
        bool waitForList (int devices)
        {
            // Both conditions are needed: the list can hold the right count mid-sweep, and a
            // finished sweep can still be shown with an old list.
            return runLoopUntil ([&] { return sweepEnded() && chooser().getNumItems() == devices; });
        }

        void click (juce::Button& b)
        {
            // JUCE delivers triggerClick as a posted message, so the loop runs briefly for the
            // click and any work it posts to be handled.
            b.triggerClick();
            runLoopFor (30ms);
        }

        void choose (int itemId)
        {
            // The synchronous notification runs the panel's change handler before choose returns.
            // Item IDs are row plus one, so choose (2) picks the second row.
            chooser().setSelectedId (itemId, juce::sendNotificationSync);
        }

        int rowOfName (const juce::String& name)
        {
            // Only the eight rows are searched; hidden rows are skipped, so a name beyond the
            // eighth rack or not yet listed gives -1.
            for (size_t k = 0; k < 8; ++k)
                if (toggle (k).isVisible() && toggle (k).getButtonText() == name)
                    return (int) k;
            return -1;
        }
    };

    // Answers the rename dialog as a user would: types the name into the editor and presses Ok.
    std::function<int (juce::Component&)> typeAndPressOk (const juce::String& name)
    {
        // The ModalHost runs the content as a modal dialog; Ok gives its result, and -1 stands for
        // a dialog that ended with no result.
        return [name] (juce::Component& content)
        {
            ModalHost dialog (content);
            findChild<juce::TextEditor> (content, "newNameEdit")->setText (name);
            findChild<juce::Button> (content, "okButton")->triggerClick();
            return dialog.waitForResult().value_or (-1);
        };
    }

    // colour is the button colour and text the text colour, both as ARGB values.
    struct Layout
    {
        const char* name;
        juce::Rectangle<int> bounds;
        juce::uint32 colour, text;
        const char* caption;
    };

    struct LabelLayout
    {
        const char* name;
        juce::Rectangle<int> bounds;
        juce::uint32 colour;   // 0: the framework's default
        const char* caption;   // nullptr: not checked here
    };
}

TEST (NetworkControlPanel, ComponentsSitAtTheirPlacesInTheirColours)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left") });

    EXPECT_EQ (p.panel->getWidth(), 900);
    // The panel's height adds the browser remote's height to the panel's own 220.
    EXPECT_EQ (p.panel->getHeight(), 220 + WebRemotePanel::height);   // the browser remote below

    const Layout buttons[] = {
        { "exit", { 30, 179, 70, 24 }, 0xFF8B0000, 0xFFF0F8FF, "Exit" },
        { "Reset", { 320, 179, 100, 24 }, 0xFF2F5779, 0xFFFFFFFF, "Set To Default" },
        { "5190Link", { 445, 179, 110, 24 }, 0xFF008B8B, 0xFFFFFFFF, "5190 Control" },
        { "Rename", { 435, 28, 65, 24 }, 0xFF2F4F4F, 0xFFFFFFFF, "Rename" },
        { "Identify", { 507, 28, 55, 24 }, 0xFF2F4F4F, 0xFFFFFFFF, "Identify" },
    };
    for (const auto& row : buttons)
    {
        SCOPED_TRACE (row.name);
        auto& b = p.button (row.name);
        EXPECT_EQ (b.getBounds(), row.bounds);
        EXPECT_EQ (b.findColour (juce::TextButton::buttonColourId), juce::Colour (row.colour));
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOffId), juce::Colour (row.text));
        EXPECT_EQ (b.getButtonText(), row.caption);
    }
    // Only the bounds are checked here: the Rescan button's caption and colour change with the
    // sweep state.
    EXPECT_EQ (p.button ("Rescan").getBounds(), juce::Rectangle<int> (195, 179, 115, 24));

    const LabelLayout labels[] = {
        { "GUIVersion", { 21, 26, 405, 75 }, 0xFFF0F8FF, nullptr },
        { "TarnDevices", { 220, 149, 168, 24 }, 0xFFE8E801, nullptr },
        { "statusInfo", { 220, 90, 362, 24 }, 0xFFE8E801, "Status: idle" },
        { "deviceInfo", { 220, 55, 370, 118 }, 0, nullptr },
    };
    for (const auto& row : labels)
    {
        SCOPED_TRACE (row.name);
        auto& l = p.label (row.name);
        EXPECT_EQ (l.getBounds(), row.bounds);
        EXPECT_FALSE (l.isEditable());
        // A zero colour means the framework's default, which is left unchecked.
        if (row.colour != 0)
        {
            EXPECT_EQ (l.findColour (juce::Label::textColourId), juce::Colour (row.colour));
        }
        if (row.caption != nullptr)
        {
            EXPECT_EQ (l.getText(), row.caption);
        }
    }

    for (auto [name, bounds, text] : { std::tuple { "Found", juce::Rectangle<int> (580, 3, 280, 210), "Select Racks to Control" },
                                       std::tuple { "Network Control", juce::Rectangle<int> (180, 3, 390, 210), "Network Control" },
                                       std::tuple { "informationGroup", juce::Rectangle<int> (13, 3, 160, 155), "Information" } })
    {
        auto* group = findChild<juce::GroupComponent> (*p.panel, name);
        ASSERT_NE (group, nullptr) << name;
        EXPECT_EQ (group->getBounds(), bounds);
        EXPECT_EQ (group->getText(), text);
    }

    EXPECT_EQ (p.chooser().getBounds(), juce::Rectangle<int> (200, 28, 240, 24));
    EXPECT_EQ (p.chooser().getTextWhenNoChoicesAvailable(), "(no choices)");

    // Rows are 20 pixels apart from y 20, so row 3 sits at y 80; the address labels share the
    // row's y, 150 pixels to the right.
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (p.toggle (k).getBounds(), juce::Rectangle<int> (590, 20 + 20 * (int) k, 235, 24));
        EXPECT_EQ (p.toggle (k).findColour (juce::ToggleButton::textColourId), juce::Colour (0xFFFAEBD7));
        EXPECT_EQ (p.addressLabel (k).getBounds(), juce::Rectangle<int> (740, 20 + 20 * (int) k, 235, 24));
    }

    EXPECT_EQ (p.label ("GUIVersion").getText(),
               "Version: 3.3\nArch: x64 64-bit\nOS: " + juce::SystemStats::getOperatingSystemName() + "\n");
    // Waiting for the list lets the first sweep end before the fixture is torn down.
    ASSERT_TRUE (p.waitForList (1));
}

// A session without the fixture, so OSC can be started, and fail, before any panel exists.
TEST (NetworkControlPanel, ShowsTheOscStateAndRemembersOscAtStart)
{
    FakeDeviceNetwork fakes ({ rack (11, "Stage Left") });
    auto session = makeSession (fakes, {}, NetworkDiscovery::defaultWaitMs);

    // Another program holds the port: the session runs without OSC, and the dialog says so.
    juce::DatagramSocket holder;
    // Port 0 lets the system pick a free port; holding it bound makes that port taken when
    // startOsc asks for it.
    ASSERT_TRUE (holder.bindToPort (0, "127.0.0.1"));
    OscOptions options;
    options.port = holder.getBoundPort();
    EXPECT_TRUE (session->startOsc (options).contains ("is taken"));

    {
        ::NetworkPanel panel (*session);
        EXPECT_TRUE (findChild<juce::Label> (panel, "GUIVersion")->getText()
                         .endsWith ("\nOSC off: port " + juce::String (options.port) + " taken"));

        auto& toggle = *findChild<juce::ToggleButton> (panel, "oscToggle");
        EXPECT_FALSE (toggle.getToggleState());
        toggle.triggerClick();
        // Ticking the toggle remembers "9000" even though OSC is off; unticking clears it. Both
        // are waited for, as the change may be applied later.
        EXPECT_TRUE (runLoopUntil ([&] { return session->rememberedOsc() == "9000"; })) << session->rememberedOsc();
        toggle.triggerClick();
        EXPECT_TRUE (runLoopUntil ([&] { return session->rememberedOsc().isEmpty(); })) << session->rememberedOsc();
    }

    // The panel has already gone out of scope, so the session outlives it.
    session.reset();
}

TEST (NetworkControlPanel, ShowsTheRacksFoundInRowsAndTheDropDownList)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12"), rack (13, "Drums 3") });

    // While the sweep runs the button says so.
    EXPECT_EQ (p.button ("Rescan").getButtonText(), "Discovering...");
    // Red (0xFF8B0000) while discovering; green (0xFF008000) once the sweep has ended.
    EXPECT_EQ (p.button ("Rescan").findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF8B0000));

    ASSERT_TRUE (p.waitForList (3));
    EXPECT_EQ (p.button ("Rescan").findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF008000));
    EXPECT_EQ (p.label ("TarnDevices").getText(), "Racks Found 3");
    EXPECT_FALSE (p.label ("statusInfo").isVisible());

    // Rows and items share the list's positions (the order the replies arrived in).
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_TRUE (p.toggle (k).isVisible());
        EXPECT_TRUE (p.addressLabel (k).isVisible());
        // Each drop-down item reads the type, two spaces, a bar, two spaces and the row's name, so
        // row k and item ID k + 1 name the same device.
        EXPECT_EQ (p.chooser().getItemText ((int) k), "2260 ZAR  |  " + p.toggle (k).getButtonText());
        EXPECT_EQ (p.chooser().getItemId ((int) k), (int) k + 1);
    }
    for (size_t k = 3; k < 8; ++k)
    {
        EXPECT_FALSE (p.toggle (k).isVisible());
        EXPECT_EQ (p.toggle (k).getButtonText(), "Rack .....");
        EXPECT_FALSE (p.addressLabel (k).isVisible());
    }

    const int stageLeft = p.rowOfName ("Stage Left");
    ASSERT_GE (stageLeft, 0);
    EXPECT_EQ (p.chooser().getItemText (stageLeft), "2260 ZAR  |  Stage Left");
    EXPECT_EQ (p.addressLabel ((size_t) stageLeft).getText(), hostText (11));

    // After the sweep the first device is chosen and described.
    ASSERT_TRUE (runLoopUntil ([&] { return p.chooser().getSelectedId() == 1; }));
    const auto first = p.toggle (0).getButtonText();
    // Maps the first row's name back to the fake built for it: index 0, 1 or 2 in the order the
    // racks were passed.
    const auto& fake = p.fakes[first == "Stage Left" ? 0 : first == "Rack 12" ? 1 : 2];
    EXPECT_EQ (p.label ("deviceInfo").getText(),
               "Device Type: 2260 ZAR\nName: " + first + "\nIP Address: " + juce::String (fake.address())
                   + "\nMAC Address: " + formatMac (fake.record().mac()) + "\nFirmware Version: 7\n");
    EXPECT_EQ (p.label ("deviceInfo").findColour (juce::Label::textColourId), juce::Colour (0xFFFAEBD7));

    // Nothing is ticked yet: no slot is assigned.
    EXPECT_EQ (p.model.rackCount(), 0);
    EXPECT_EQ (p.model.selectedRack(), noRack);
}

TEST (NetworkControlPanel, NineRacksAreAllListedButOnlyEightHaveRows)
{
    std::vector<FakeDeviceNetwork::Member> racks;
    for (int host = 11; host <= 19; ++host)
        racks.push_back (rack (host, "Rack " + std::to_string (host)));
    PanelOnFakeNetwork p (racks);

    ASSERT_TRUE (p.waitForList (9));
    EXPECT_EQ (p.label ("TarnDevices").getText(), "Racks Found 9");
    for (size_t k = 0; k < 8; ++k)
        EXPECT_TRUE (p.toggle (k).isVisible()) << k;
    EXPECT_EQ (findAllChildren<juce::ToggleButton> (*p.panel, "Ctrl Me").size(), 8u);
    // The ninth rack, item index 8, has no row but is still in the drop-down list.
    EXPECT_EQ (p.chooser().getItemText (8).startsWith ("2260 ZAR  |  Rack "), true);
}

TEST (NetworkControlPanel, TickingRacksAssignsThemToSlotsAndScanNetworkUntick)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12") });
    ASSERT_TRUE (p.waitForList (2));

    // A lit signal LED in slot 0 before ticking; the check below shows that assigning the slot
    // clears it.
    p.model.reports (0).setSignalLed (3, 2);
    p.click (p.toggle (0));
    p.click (p.toggle (1));
    ASSERT_TRUE (runLoopUntil ([&] { return p.model.rackCount() == 2; }));
    EXPECT_EQ (p.model.signalLed (0, 3), 0);
    EXPECT_EQ (p.model.selectedRack(), 0);
    EXPECT_EQ (p.model.rack (0).address.get(), p.addressLabel (0).getText());
    EXPECT_EQ (p.model.rack (1).deviceName, p.toggle (1).getButtonText());
    // Either outcome shows that the assigned slot's worker was asked to connect; the workers stay
    // in their start delay, so the request itself is still visible.
    EXPECT_TRUE (runLoopUntil ([&] { return p.model.reconnectRequested (1) == 1 || p.model.linkState (1) != LinkState::none; }));

    // The ticks are cleared as soon as Rescan is clicked, before the new sweep ends; the slots are
    // emptied once it has.
    p.click (p.button ("Rescan"));
    for (size_t k = 0; k < 8; ++k)
        EXPECT_FALSE (p.toggle (k).getToggleState()) << k;

    ASSERT_TRUE (p.waitForList (2));
    EXPECT_EQ (p.model.rackCount(), 0);
    EXPECT_EQ (p.model.selectedRack(), noRack);
    EXPECT_EQ (p.model.discoveryIndex (0), -1);
    EXPECT_EQ (p.model.discoveryIndex (1), -1);
}

TEST (NetworkControlPanel, RemembersRacksOnTheFirstRefreshWithResults)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12") },
                    [] (RackModel& model) { model.user().rememberMac (5, formatMac (fakeMac (12))); });
    ASSERT_TRUE (p.waitForList (2));

    const int row = p.rowOfName ("Rack 12");
    ASSERT_GE (row, 0);
    EXPECT_TRUE (p.toggle ((size_t) row).getToggleState());
    // With two rows, 1 - row is the other one.
    EXPECT_FALSE (p.toggle ((size_t) (1 - row)).getToggleState());
    EXPECT_EQ (p.model.rackCount(), 1);
    EXPECT_EQ (p.model.selectedRack(), 0);
    EXPECT_EQ (p.model.rack (0).macAddress, formatMac (fakeMac (12)));
}

TEST (NetworkControlPanel, ButtonsDoNothingWhileASweepRuns)
{
    // The held rack keeps its probe, and so the sweep, busy until its reply is released.
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Slow") }, {}, outlastsHeldReplies);
    p.fakes[1].holdReplies();
    ModalHost dialog (*p.panel);
    // Sets up state on which each button would leave a visible mark if it acted: a selected slot,
    // a MAC matching host 11 and a mic gain of 33.
    p.model.user().selectRack (0);
    p.model.user().texts (0).macAddress = formatMac (fakeMac (11));
    p.model.reports (0).applyReported (Param::micGain, 33);

    for (const char* name : { "exit", "Rename", "Reset", "Identify", "5190Link", "Rescan" })
        p.button (name).triggerClick();
    p.toggle (0).triggerClick();
    runLoopFor (200ms);

    // Unless the sweep is still running, the checks below would not show that the clicks were
    // refused.
    ASSERT_FALSE (p.sweepEnded()) << "the sweep ended before the clicks were seen";
    EXPECT_FALSE (dialog.result.has_value());   // not even Exit
    EXPECT_TRUE (p.presenter.ran.empty());
    EXPECT_EQ (p.model.rack (0).values[Param::micGain], 33);
    EXPECT_EQ (p.model.changeFlag (0, 0), 0);
    EXPECT_EQ (p.fakes[0].requestCount (DiscoveryProtocol::identifyRequest), 0);
    EXPECT_EQ (p.model.rackCount(), 0);

    // Releasing the held reply lets the sweep end; after that the buttons act again.
    p.fakes[1].releaseReplies (1);
    ASSERT_TRUE (p.waitForList (2));
    // Once idle, Exit ends the dialog with 1.
    p.button ("exit").triggerClick();
    EXPECT_EQ (dialog.waitForResult(), 1);
}

TEST (NetworkControlPanel, RenameSendsTheNewNameAndKeepsTheDeviceChosen)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12"), rack (13, "Drums 3") });
    ASSERT_TRUE (p.waitForList (3));
    p.choose (2);
    const auto chosenName = p.toggle (1).getButtonText();
    const auto chosenAddress = p.addressLabel (1).getText();
    const auto fakeIndex = (size_t) (chosenAddress.getTrailingIntValue() - 11);

    // Cancelled: nothing is sent, nothing refreshed.
    p.presenter.answerDialog = [] (juce::Component&) { return 0; };
    p.click (p.button ("Rename"));
    ASSERT_EQ (p.presenter.ran.size(), 1u);
    const auto& dialog = p.presenter.ran[0];
    EXPECT_EQ (dialog.title, "Rename Device:2260 ZAR on " + chosenAddress);
    EXPECT_EQ (dialog.background, juce::Colour (0xFF708090));
    EXPECT_FALSE (dialog.contentOwned);
    EXPECT_TRUE (dialog.escapeCloses);
    EXPECT_FALSE (dialog.nativeTitleBar);
    EXPECT_FALSE (dialog.resizable);
    EXPECT_EQ (dialog.centredOn, p.panel.get());
    EXPECT_EQ (p.fakes[fakeIndex].requestCount (DiscoveryProtocol::renameRequest), 0);

    // A name of 22 characters is refused by the dialog: nothing is sent.
    p.presenter.answerDialog = typeAndPressOk ("abcdefghijklmnopqrstuv");
    p.click (p.button ("Rename"));
    EXPECT_EQ (p.fakes[fakeIndex].requestCount (DiscoveryProtocol::renameRequest), 0);
    ASSERT_EQ (p.presenter.messageBoxes.size(), 1u);

    // The dialog shows the present name; Ok with a new one sends it, and the list shows it.
    p.presenter.answerDialog = [&] (juce::Component& content)
    {
        EXPECT_EQ (findChild<juce::TextEditor> (content, "newNameEdit")->getText(), chosenName);
        return typeAndPressOk ("Stage Right") (content);
    };
    p.click (p.button ("Rename"));
    ASSERT_TRUE (runLoopUntil ([&] { return p.toggle (1).getButtonText() == "Stage Right"; }));
    EXPECT_EQ (p.fakes[fakeIndex].requestCount (DiscoveryProtocol::renameRequest), 1);
    EXPECT_EQ (p.chooser().getSelectedId(), 2);
    EXPECT_EQ (p.chooser().getItemText (1), "2260 ZAR  |  Stage Right");
    EXPECT_TRUE (p.label ("deviceInfo").getText().contains ("Name: Stage Right\n"));

    // An empty name: nothing is sent, but the list is refreshed (and the choice kept).
    p.presenter.answerDialog = typeAndPressOk ({});
    p.click (p.button ("Rename"));
    EXPECT_EQ (p.fakes[fakeIndex].requestCount (DiscoveryProtocol::renameRequest), 1);
    EXPECT_EQ (p.chooser().getSelectedId(), 2);
}

// A rename waits for the device's answer off the message thread: while the device holds its answer,
// the click has returned, the panel says the request is under way, and the message loop runs (a
// message posted now is handled). The answer then shows.
TEST (NetworkControlPanel, ARenameNeverHoldsTheMessageThread)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12") }, {}, outlastsHeldReplies);
    ASSERT_TRUE (p.waitForList (2));
    p.choose (1);
    const auto fakeIndex = (size_t) (p.addressLabel (0).getText().getTrailingIntValue() - 11);
    auto& fake = p.fakes[fakeIndex];

    fake.holdReplies();
    p.presenter.answerDialog = typeAndPressOk ("Stage Right");
    // No runLoopFor here: the waits below pump the loop while the device's answer is held.
    p.button ("Rename").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return p.presenter.ran.size() == 1u; }));
    EXPECT_EQ (p.label ("requestResult").getText(), "Rename: sending...");

    bool handled = false;
    // A message posted while the answer is held; seeing it handled shows that the message thread
    // is not blocked on the rename.
    juce::MessageManager::callAsync ([&handled] { handled = true; });
    EXPECT_TRUE (runLoopUntil ([&] { return handled; }));
    ASSERT_TRUE (runLoopUntil ([&] { return fake.requestCount (DiscoveryProtocol::renameRequest) == 1; }));
    EXPECT_EQ (p.label ("requestResult").getText(), "Rename: sending...") << "the answer is still held";

    fake.releaseReplies (1);
    EXPECT_TRUE (runLoopUntil ([&] { return p.label ("requestResult").getText() == "Rename: done"; }));
    EXPECT_TRUE (runLoopUntil ([&] { return p.toggle (0).getButtonText() == "Stage Right"; }));
}

// A device that never answers: the panel says so once the wait is over.
TEST (NetworkControlPanel, ARenameWithoutAnAnswerSaysSo)
{
    // A 300 ms reply wait, so the rename gives up quickly once the fake holds its replies.
    PanelOnFakeNetwork p ({ rack (11, "Stage Left") }, {}, 300);
    ASSERT_TRUE (p.waitForList (1));
    p.choose (1);
    p.fakes[0].holdReplies();
    p.presenter.answerDialog = typeAndPressOk ("Stage Right");
    p.click (p.button ("Rename"));
    EXPECT_TRUE (runLoopUntil ([&] { return p.label ("requestResult").getText() == "Rename: no answer"; }));
    // With no answer the old name stays in the row.
    EXPECT_EQ (p.toggle (0).getButtonText(), "Stage Left");
}

TEST (NetworkControlPanel, TheChoiceIsKeptAcrossTickBoxClicks)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12"), rack (13, "Drums 3") });
    ASSERT_TRUE (p.waitForList (3));
    p.choose (3);
    // Ticking a row reassigns slots but keeps the chosen item and its description.
    p.click (p.toggle (0));
    EXPECT_EQ (p.chooser().getSelectedId(), 3);
    EXPECT_TRUE (p.label ("deviceInfo").getText().contains ("IP Address: " + p.addressLabel (2).getText() + "\n"));
}

TEST (NetworkControlPanel, IdentifyAsksTheChosenDevice)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12") });
    ASSERT_TRUE (p.waitForList (2));
    p.choose (2);
    const auto fakeIndex = (size_t) (p.addressLabel (1).getText().getTrailingIntValue() - 11);

    p.click (p.button ("Identify"));
    // Only the chosen device is asked; the other fake's count stays 0 below.
    ASSERT_TRUE (runLoopUntil ([&] { return p.fakes[fakeIndex].requestCount (DiscoveryProtocol::identifyRequest) == 1; }));
    EXPECT_TRUE (runLoopUntil ([&] { return p.label ("requestResult").getText() == "Identify: done"; }));
    const auto request = p.fakes[fakeIndex].requests().back();
    // The last request the fake received is compared byte for byte with the identify packet.
    EXPECT_EQ (request, (std::vector<std::uint8_t> { 0, 0, 0, 0, 0xED, 0xAC, 0xEF, 0x0D, 2, 0, 1, 0 }));
    EXPECT_EQ (p.fakes[1 - fakeIndex].requestCount (DiscoveryProtocol::identifyRequest), 0);
}

TEST (NetworkControlPanel, SetToDefaultZeroesTheChosenRacksChannelsOnlyWhenItHasASlot)
{
    PanelOnFakeNetwork p ({ rack (11, "Stage Left"), rack (12, "Rack 12") });
    ASSERT_TRUE (p.waitForList (2));
    // Ticking the first row assigns that device to slot 0 and selects it.
    p.click (p.toggle (0));
    ASSERT_EQ (p.model.rackCount(), 1);
    const int slot = p.model.selectedRack();
    ASSERT_EQ (slot, 0);

    // Clears each slot's pending changes, then reports 1 for every value in slots 0 and 1, so each
    // case starts from the same state.
    auto fill = [&] {
        for (int s : { 0, 1 })
        {
            ModelSteps::sendPendingChanges (p.model, s);
            for (int v = 0; v < Param::valueCount; ++v)
                p.model.reports (s).applyReported (v, 1);
        }
    };

    struct Case
    {
        const char* what;
        int item;          // drop-down item of the device chosen
        int selected;      // selectedRack at the click
        bool zeroed;
    };
    // The reset acts only when a slot is selected and the chosen device is the one in that slot:
    // item 1 is row 0, the device in slot 0; item 2 is in no slot.
    const Case cases[] = {
        { "device in slot 0", 1, 0, true },
        { "no rack selected", 1, noRack, false },
        { "device in no slot", 2, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fill();
        p.choose (c.item);
        p.model.user().selectRack (c.selected);
        p.click (p.button ("Reset"));

        // Only the channel parameters, from 0 up to channelParameterCount, are zeroed, and each of
        // the eight channel flags is raised; the rack-wide flag and the rack-wide values keep
        // their state.
        for (int v = 0; v < Param::channelParameterCount; ++v)
            EXPECT_EQ (p.model.rack (0).values[v], c.zeroed ? 0 : 1);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (p.model.changeFlag (0, k), c.zeroed ? 1 : 0);
        EXPECT_EQ (p.model.changeFlag (0, rackWideFlag), 0);
        EXPECT_EQ (p.model.rack (0).values[Param::mono], 1);   // rack-wide values stay
        // Slot 1 is never touched by the reset.
        EXPECT_EQ (p.model.rack (1).values[0], 1);
    }
}
