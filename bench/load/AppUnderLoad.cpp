#include "AppUnderLoad.h"

#include "ProcessFigures.h"

#include <BinaryData.h>

using ProcessFigures::steadySeconds;

//==============================================================================
// Collects the areas the panels ask to repaint instead of passing them on to a window.
struct FrontHolder::DirtyRegion : juce::CachedComponentImage
{
    DirtyRegion (juce::RectangleList<int>& regionToUse, juce::Component& ownerToUse)
        : region (regionToUse), owner (ownerToUse)
    {
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { region.add (owner.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { region.add (area); return false; }
    void releaseResources() override {}

    juce::RectangleList<int>& region;
    juce::Component& owner;
};

FrontHolder::FrontHolder()
{
    setBounds (0, 0, 1185, 338);
    setVisible (true);
    setCachedComponentImage (new DirtyRegion (dirty, *this));
    canvas = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true);
}

FrontHolder::~FrontHolder()
{
    setCachedComponentImage (nullptr);
}

void FrontHolder::paint (juce::Graphics& g)
{
    background = juce::ImageCache::getFromMemory (BinaryData::ZAR_png, BinaryData::ZAR_pngSize);
    g.drawImageAt (background, 0, 30);
}

bool FrontHolder::paintDirtyRegion()
{
    if (dirty.isEmpty())
        return false;

    juce::Graphics g (canvas);
    g.reduceClipRegion (dirty);
    dirty.clear();
    paintEntireComponent (g, true);
    return true;
}

//==============================================================================
namespace
{
    // Times each refresh tick of a panel and then paints what the tick marked dirty.
    template <typename Panel>
    class TimedPanel : public Panel
    {
    public:
        TimedPanel (RackModel* model, std::vector<TickLog::Tick>& ticksToUse, FrontHolder& holderToUse,
                    std::function<void (double)> afterRefreshToUse = {})
            : Panel (nullptr, model), ticks (ticksToUse), holder (holderToUse), afterRefresh (std::move (afterRefreshToUse))
        {
        }

        void timerCallback (int timerId) override
        {
            if (timerId != Panel::refreshTimer)
            {
                Panel::timerCallback (timerId);
                return;
            }

            const auto cpuStart = ProcessFigures::threadCpuSeconds();
            const auto start = steadySeconds();
            Panel::timerCallback (timerId);
            const auto refreshed = steadySeconds();
            const auto painted = holder.paintDirtyRegion() ? steadySeconds() : refreshed;
            ticks.push_back ({ start, refreshed - start, painted - refreshed, ProcessFigures::threadCpuSeconds() - cpuStart });

            if (afterRefresh)
                afterRefresh (refreshed);
        }

    private:
        std::vector<TickLog::Tick>& ticks;
        FrontHolder& holder;
        const std::function<void (double)> afterRefresh;
    };
}

// The setup panel's part of the rack link: every slot is polled once a second, and two seconds after a
// slot has connected its rack-wide settings are pushed.
//==============================================================================
AppUnderLoad::AppUnderLoad (int startDelayMs, TickLog& ticks)
{
    RackSession::Places places;
    places.discovery.localAddresses = [] { return std::vector<juce::String>(); };
    places.dataFolder = dataFolder.getFile();
    places.earlierDataFolder = dataFolder.getFile();
    places.workerStartDelayMs = startDelayMs;
    session = std::make_unique<RackSession> (std::move (places));

    // The end of the sweep empties the slot tables: the racks are assigned after it.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (session->isSweeping() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    holder = std::make_unique<FrontHolder>();
    channelStrip = std::make_unique<TimedPanel<ChannelStripPanel>> (&session->model(), ticks.channelStrip, *holder,
                                                            [&ticks] (double end) {
                                                                if (ticks.afterChannelRefresh)
                                                                    ticks.afterChannelRefresh (end);
                                                            });
    masterSection = std::make_unique<TimedPanel<MasterSectionPanel>> (&session->model(), ticks.masterSection, *holder);

    // Becoming visible starts each panel's refresh timer.
    holder->addAndMakeVisible (*channelStrip);
    holder->addAndMakeVisible (*masterSection);
    channelStrip->setBounds (0, 30, 1000, 217);
    masterSection->setBounds (1000, 30, 182, 217);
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

    masterSection.reset();
    channelStrip.reset();
    holder.reset();
    session.reset();
    return steadySeconds() - start;
}
