/*
 * Runs the application's rack session and two front panels without a window, timing each panel
 * refresh. The session keeps its files in a temporary folder. Each change it announces reaches
 * TimedRefresh, which refreshes the channel strip and then the master section and logs both ticks
 * in the caller's TickLog. FrontHolder puts a DirtyRegion in place of its cached image, so repaint
 * requests collect in a rectangle list; paintDirtyRegion later paints that area into an offscreen
 * image. close removes the listener, then the panels, the holder and last the session.
 */
#include "AppUnderLoad.h"

#include "ProcessFigures.h"
#include "support/Waits.h"

#include <BinaryData.h>

using ProcessFigures::steadySeconds;

//==============================================================================
// Collects the areas the panels ask to repaint instead of passing them on to a window.
struct FrontHolder::DirtyRegion : juce::CachedComponentImage
{
    // It keeps references to the holder and its dirty list, so it must be removed before either
    // goes.
    DirtyRegion (juce::RectangleList<int>& regionToUse, juce::Component& ownerToUse)
        : region (regionToUse), owner (ownerToUse)
    {
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { region.add (owner.getLocalBounds()); return false; }
    // The false result makes Component::repaint stop here, so no request goes on to a parent or
    // peer.
    bool invalidate (const juce::Rectangle<int>& area) override { region.add (area); return false; }
    void releaseResources() override {}

    juce::RectangleList<int>& region;
    juce::Component& owner;
};

FrontHolder::FrontHolder()
{
    // The panels are placed from y 30 down, where the background picture is drawn.
    setBounds (0, 0, 1185, 338);
    setVisible (true);
    // The component takes ownership of the DirtyRegion.
    setCachedComponentImage (new DirtyRegion (dirty, *this));
    // The canvas matches the holder's size and starts cleared.
    canvas = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true);
}

FrontHolder::~FrontHolder()
{
    // Members go before the Component base destroys its cached image, so removing the image here
    // deletes the DirtyRegion while dirty still exists.
    setCachedComponentImage (nullptr);
}

void FrontHolder::paint (juce::Graphics& g)
{
    // ImageCache keeps the decoded picture, so only the first paint pays for decoding it.
    background = juce::ImageCache::getFromMemory (BinaryData::ZAR_png, BinaryData::ZAR_pngSize);
    g.drawImageAt (background, 0, 30);
}

bool FrontHolder::paintDirtyRegion()
{
    // With nothing dirty no Graphics is made, and the tick records a paint of 0.
    if (dirty.isEmpty())
        return false;

    juce::Graphics g (canvas);
    g.reduceClipRegion (dirty);
    // The list is cleared before painting, so a repaint asked for during the paint stays for the
    // next call.
    dirty.clear();
    paintEntireComponent (g, true);
    return true;
}

//==============================================================================
namespace
{
    // Times one refresh of a panel and then paints what it marked dirty.
    template <typename Panel>
    double timedRefresh (Panel& panel, std::vector<TickLog::Tick>& ticks, FrontHolder& holder)
    {
        // Thread CPU time and wall time are both taken around refresh plus paint, so the gap
        // between them shows time spent waiting for a core.
        const auto cpuStart = ProcessFigures::threadCpuSeconds();
        const auto start = steadySeconds();
        panel.refresh();
        const auto refreshed = steadySeconds();
        // When nothing was painted, painted equals refreshed and the tick's paint is 0.
        const auto painted = holder.paintDirtyRegion() ? steadySeconds() : refreshed;
        ticks.push_back ({ start, refreshed - start, painted - refreshed, ProcessFigures::threadCpuSeconds() - cpuStart });
        // The end of the refresh is returned, not the end of the paint.
        return refreshed;
    }
}

// Refreshes both panels, timed, whenever the session announces a change, as the main screen does.
class AppUnderLoad::TimedRefresh : public RackSession::Listener
{
public:
    TimedRefresh (AppUnderLoad& ownerToUse, TickLog& ticksToUse) : owner (ownerToUse), ticks (ticksToUse) {}

    void rackStateChanged() override
    {
        // The channel strip goes first and the callback runs before the master section refresh, so
        // it gets the channel refresh's end time without the master section's work.
        const auto refreshed = timedRefresh (*owner.channelStrip, ticks.channelStrip, *owner.holder);

        if (ticks.afterChannelRefresh)
            ticks.afterChannelRefresh (refreshed);

        timedRefresh (*owner.masterSection, ticks.masterSection, *owner.holder);
    }

private:
    AppUnderLoad& owner;
    TickLog& ticks;
};

// The setup panel's part of the rack link: every slot is polled once a second, and two seconds after a
// slot has connected its rack-wide settings are pushed.
//==============================================================================
AppUnderLoad::AppUnderLoad (int startDelayMs, TickLog& ticks)
{
    RackSession::Places places;
    // No local addresses and both data folders set to the temporary one keep the session off the
    // machine's network and off the user's files.
    places.discovery.localAddresses = [] { return std::vector<juce::String>(); };
    places.dataFolder = dataFolder.getFile();
    places.earlierDataFolder = dataFolder.getFile();
    places.workerStartDelayMs = startDelayMs;
    session = std::make_unique<RackSession> (std::move (places));

    // The end of the sweep empties the slot tables: the racks are assigned after it.
    runLoopUntil ([this] { return ! session->isSweeping(); });

    holder = std::make_unique<FrontHolder>();
    channelStrip = std::make_unique<ChannelStripPanel> (&session->model());
    masterSection = std::make_unique<MasterSectionPanel> (&session->model());

    // The panels are children of the holder, so their repaints go to its DirtyRegion.
    holder->addAndMakeVisible (*channelStrip);
    holder->addAndMakeVisible (*masterSection);
    channelStrip->setBounds (0, 30, 1000, 217);
    masterSection->setBounds (1000, 30, 182, 217);

    refresher = std::make_unique<TimedRefresh> (*this, ticks);
    session->addListener (refresher.get());
    // One call right after registering draws the first state and logs the first ticks before any
    // change arrives.
    refresher->rackStateChanged();
}

AppUnderLoad::~AppUnderLoad()
{
    if (session != nullptr)
        close();
}

void AppUnderLoad::assign (int slot, const juce::String& address)
{
    auto edits = session->edits();
    const auto host = address.fromLastOccurrenceOf (".", false, false).getIntValue();

    edits.assignSlot (slot, slot, "ZAR " + address, address, juce::String::formatted ("02:5a:7f:00:00:%02x", host));
    // The rack count only grows: assigning slot 3 when the count is 8 keeps 8, and slot 7 when it
    // is 2 raises it to 8.
    edits.setRackCount (juce::jmax (model().rackCount(), slot + 1));
    addresses[(size_t) slot] = address;
}

void AppUnderLoad::select (int slot)
{
    session->edits().selectRack (slot);
}

void AppUnderLoad::requestReconnect (int slot)
{
    session->edits().requestReconnect (slot);
}

double AppUnderLoad::close()
{
    const auto start = steadySeconds();

    // The listener goes first so that no refresh reaches panels being destroyed; the panels go
    // before the session because they hold its model.
    session->removeListener (refresher.get());
    masterSection.reset();
    channelStrip.reset();
    holder.reset();
    session.reset();
    return steadySeconds() - start;
}
