// One refresh tick of the channel strip and master section panels, timed, with the repaint requests
// it causes counted:
//   idle      nothing in the model changed since the last tick (must cause no repaint)
//   changing  every tick all eight channels change gain, signal lamp and a switch, and the rack-wide
//             lamps change
// Prints microseconds per tick (median and mean over many ticks) and repaints per tick.

#include "model/RackModel.h"
#include "support/RepaintCounter.h"
#include "ui/MasterSectionPanel.h"
#include "ui/ChannelStripPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
    struct Figures
    {
        double medianMicroseconds;
        double meanMicroseconds;
        double repaintsPerTick;
    };

    Figures measure (int ticks, const std::function<void (int)>& changeModel, const std::function<void()>& tick,
                     RepaintCounter& repaints)
    {
        std::vector<double> times;
        times.reserve ((size_t) ticks);
        long totalRepaints = 0;

        for (int i = 0; i < ticks; ++i)
        {
            changeModel (i);
            repaints.reset();
            const auto start = std::chrono::steady_clock::now();
            tick();
            const auto end = std::chrono::steady_clock::now();
            totalRepaints += repaints.count();
            times.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        }

        double sum = 0;
        for (auto t : times)
            sum += t;

        std::nth_element (times.begin(), times.begin() + ticks / 2, times.end());
        return { times[(size_t) ticks / 2], sum / ticks, (double) totalRepaints / ticks };
    }
}

int main()
{
    // Draws nothing on screen: keep away from any real display.
    setenv ("DISPLAY", ":199", 1);
    juce::ScopedJuceInitialiser_GUI framework;

    RackModel model;
    juce::Component holder;
    holder.setBounds (0, 0, 1185, 338);
    holder.setVisible (true);

    ChannelStripPanel channelPanel (&model);
    MasterSectionPanel masterPanel (&model);
    holder.addAndMakeVisible (channelPanel);    // starts their timers, but no message loop runs here
    holder.addAndMakeVisible (masterPanel);
    channelPanel.setBounds (0, 30, 1000, 217);
    masterPanel.setBounds (1000, 30, 182, 217);

    RepaintCounter repaints (holder);
    model.user().selectRack (0);

    // Values as reports from the rack would bring them.
    auto reports = model.reports (0);
    for (int c = 0; c < channelCount; ++c)
        reports.applyReported (Param::inputSelect + c, c % 3);

    const auto tick = [&] {
        channelPanel.refresh();
        masterPanel.refresh();
    };

    tick();    // the first tick draws everything

    const int ticks = 5000;
    const auto idle = measure (ticks, [] (int) {}, tick, repaints);

    const auto changing = measure (ticks, [&] (int i) {
        for (int c = 0; c < channelCount; ++c)
        {
            const auto input = c % 3;
            const auto top = (input == 0 ? 50 : input == 1 ? 40 : 30);
            reports.applyReported (input * channelCount + c, (i + 7 * c) % (top + 1));
            reports.applyReported (Param::pad + c, (i + c) % 2);
            model.reports (0).setSignalLed (c, (std::uint8_t) ((i + c) % 3));
        }

        reports.applyReported (Param::sampleRate, i % 7);
        reports.applyReported (Param::headphoneRouting, (i * 5) & 0x5ff);
    }, tick, repaints);

    std::printf ("refresh tick of both panels, %d ticks each\n", ticks);
    std::printf ("  idle:     median %7.2f us, mean %7.2f us, %.2f repaints per tick\n",
                 idle.medianMicroseconds, idle.meanMicroseconds, idle.repaintsPerTick);
    std::printf ("  changing: median %7.2f us, mean %7.2f us, %.2f repaints per tick\n",
                 changing.medianMicroseconds, changing.meanMicroseconds, changing.repaintsPerTick);

    // The idle figure is a promise: an idle panel never asks for a repaint.
    return idle.repaintsPerTick == 0.0 ? 0 : 1;
}
