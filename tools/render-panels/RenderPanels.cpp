// Renders the main screen for a lively rack state into a PNG, off-screen:
//   render-panels [output.png]     (default: docs/front-panel.png)
// Nothing is shown on any display; the picture comes from a component snapshot.

#include "ui/MainScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
    // One rack as it could stand on a stage: every channel on its own input and gain, some switches
    // on, a few signals present, and the rack-wide lamps lit.
    void setLivelyState (RackModel& model)
    {
        const int rack = 0;
        const auto setValue = [&] (int parameter, int value) { model.reports (rack).applyReported (parameter, value); };

        struct Channel { int input; int gain; bool phantom, pad, lowZ, phase, front, filter; int signal; };
        const Channel channels[channelCount] = {
            { 0, 32, true, false, false, false, false, true, 1 },     // condenser mic, 52 dB
            { 0, 18, false, true, true, false, false, false, 2 },     // loud source, padded and clipping
            { 1, 20, false, false, false, false, false, false, 1 },   // line at 0 dB
            { 2, 12, false, false, false, false, true, false, 0 },    // DI on the front jack
            { 0, 44, true, false, false, true, true, false, 1 },      // front XLR, phase inverted
            { 1, 33, false, false, false, false, true, true, 0 },     // line on the front XLR
            { 0, 0, false, false, false, false, false, false, 0 },    // unused
            { 2, 27, false, false, false, true, true, false, 1 },
        };

        for (int c = 0; c < channelCount; ++c)
        {
            const auto& ch = channels[c];
            setValue (Param::inputSelect + c, ch.input);
            setValue (ch.input * channelCount + c, ch.gain);
            setValue (Param::phantom + c, ch.phantom);
            setValue (Param::pad + c, ch.pad);
            setValue (Param::lowZ + c, ch.lowZ);
            setValue (Param::phase + c, ch.phase);
            setValue (Param::front + c, ch.front);
            setValue (Param::filter + c, ch.filter);
            model.reports (rack).setSignalLed (c, (std::uint8_t) ch.signal);
        }

        setValue (Param::sampleRate, 3);
        setValue (Param::syncSource, 1);
        setValue (Param::usb, 1);
        setValue (Param::commsConnected, 1);
        setValue (Param::unitLock, 1);
        setValue (Param::mono, 1);
        setValue (Param::rackMode1, 1);
        setValue (Param::headphoneSourceStep, 6);
        setValue (Param::headphoneRouting, 0x109);    // lamp 0 red, lamp 1 green, lamp 4 yellow

        model.user().texts (rack).deviceName = "Stage left";
        model.user().selectRack (rack);
    }
}

int main (int argc, char** argv)
{
    // Draws off-screen only: keep away from any real display.
    setenv ("DISPLAY", ":199", 1);

    const juce::File output (juce::File::getCurrentWorkingDirectory()
                                 .getChildFile (argc > 1 ? argv[1] : "docs/front-panel.png"));

    juce::ScopedJuceInitialiser_GUI framework;
    int result = 0;

    {
        // No sweep, and settings and label files in a folder of its own, never the user's.
        const juce::TemporaryFile dataFolder;
        RackSession::Places places;
        places.discovery.localAddresses = [] { return std::vector<juce::String>(); };
        places.dataFolder = dataFolder.getFile();
        places.earlierDataFolder = dataFolder.getFile();

        RackSession session (places);
        MainScreen screen (session);
        setLivelyState (screen.getModel());

        // Two refreshes: the gain readouts show what the knobs showed at the start of a tick.
        for (int tick = 0; tick < 2; ++tick)
        {
            screen.getChannelPanel().refresh();
            screen.getMasterPanel().refresh();
        }

        // The window's own colour behind everything the main screen leaves transparent.
        juce::Image picture (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);
        {
            juce::Graphics g (picture);
            g.fillAll (juce::Colour (0xff313235));
            g.drawImageAt (screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f), 0, 0);
        }

        output.getParentDirectory().createDirectory();
        output.deleteFile();
        juce::FileOutputStream stream (output);

        if (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, stream))
        {
            std::cout << output.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight() << ")\n";
        }
        else
        {
            std::cerr << "cannot write " << output.getFullPathName() << "\n";
            result = 1;
        }
    }

    return result;
}
