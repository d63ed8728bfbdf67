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
class AppUnderLoad::SetupStandIn : private juce::Timer
{
public:
    explicit SetupStandIn (RackModel& modelToUse) : model (modelToUse) { startTimer (100); }
    ~SetupStandIn() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (++ticks % 10 == 0)
            for (int s = 0; s < rackSlotCount; ++s)
                model.infoRequest[s] = 1;

        bool anyJustConnected = false;
        for (int s = 0; s < rackSlotCount; ++s)
            anyJustConnected = anyJustConnected || model.justConnected[s] != 0;

        if (anyJustConnected && pushDueTick == 0)
            pushDueTick = ticks + 20;

        if (pushDueTick != 0 && ticks >= pushDueTick)
        {
            pushDueTick = 0;

            for (int s = 0; s < rackSlotCount; ++s)
            {
                if (model.justConnected[s] != 0)
                {
                    model.justConnected[s] = 0;
                    model.globalsPushRequest[s] = 1;
                }
            }
        }
    }

    RackModel& model;
    long ticks = 0;
    long pushDueTick = 0;
};

//==============================================================================
AppUnderLoad::AppUnderLoad (int startDelayMs, TickLog& ticks)
    : rackModel (std::make_unique<RackModel>())
{
    for (int slot = 0; slot < rackSlotCount; ++slot)
        workers[(size_t) slot] = std::make_unique<RackLinkWorker> (*rackModel, slot, startDelayMs);

    holder = std::make_unique<FrontHolder>();
    channelStrip = std::make_unique<TimedPanel<ChannelStripPanel>> (rackModel.get(), ticks.channelStrip, *holder,
                                                            [&ticks] (double end) {
                                                                if (ticks.afterChannelRefresh)
                                                                    ticks.afterChannelRefresh (end);
                                                            });
    masterSection = std::make_unique<TimedPanel<MasterSectionPanel>> (rackModel.get(), ticks.masterSection, *holder);

    // Becoming visible starts each panel's refresh timer.
    holder->addAndMakeVisible (*channelStrip);
    holder->addAndMakeVisible (*masterSection);
    channelStrip->setBounds (0, 30, 1000, 217);
    masterSection->setBounds (1000, 30, 182, 217);

    setupStandIn = std::make_unique<SetupStandIn> (*rackModel);
}

AppUnderLoad::~AppUnderLoad()
{
    if (rackModel != nullptr)
        close();
}

void AppUnderLoad::assign (int slot, const juce::String& address)
{
    auto& model = *rackModel;
    auto& rack = model.racks[slot];

    model.slotOfEntry[slot] = slot;
    model.discoveryIndex[slot] = slot;
    rack.deviceName = "ZAR " + address;
    rack.address = address;
    rack.macAddress = juce::String::formatted ("02:5a:7f:00:00:%02x", address.fromLastOccurrenceOf (".", false, false).getIntValue());
    model.reconnectRequest[slot] = 1;
    model.rackCount = juce::jmax ((int) model.rackCount, slot + 1);
    addresses[(size_t) slot] = address;
}

void AppUnderLoad::select (int slot)
{
    rackModel->selectedRack = slot;
    rackModel->channelPanelRefresh = 1;
}

void AppUnderLoad::requestReconnect (int slot)
{
    rackModel->reconnectRequest[slot] = 1;
}

double AppUnderLoad::close()
{
    const auto start = steadySeconds();

    // As the main screen does: every worker is asked to stop before the first is waited for.
    for (auto& worker : workers)
        worker->signalThreadShouldExit();

    for (auto& worker : workers)
        worker.reset();

    setupStandIn.reset();
    masterSection.reset();
    channelStrip.reset();
    holder.reset();
    rackModel.reset();
    return steadySeconds() - start;
}
