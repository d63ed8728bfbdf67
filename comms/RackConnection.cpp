#include "comms/RackConnection.h"

RackConnection::RackConnection (RackModel& modelToUse, int slotToServe)
    : RackFrameSocket (RackProtocol::frameMagic, "Rack read " + juce::String (slotToServe + 1)),
      identification (RackProtocol::makeIdentificationBlock()),
      model (modelToUse),
      slot (slotToServe)
{
}

RackConnection::~RackConnection()
{
    disconnect (4000, Notify::no);
}

void RackConnection::connectionMade()
{
    watchPeer (peerSilenceSeconds);

    // A failed send shows up as a broken link, which the worker notices and repairs.
    (void) sendMessage (juce::MemoryBlock (identification.data(), identification.size()));
}

void RackConnection::connectionLost()
{
    // The worker learns of a lost link through isConnected once readingStopped wakes it.
}

void RackConnection::readingStopped()
{
    model.reports (slot).linkEnded();
}

void RackConnection::messageReceived (const juce::MemoryBlock& message)
{
    RackProtocol::applyReply (static_cast<const std::uint8_t*> (message.getData()), message.getSize(), model.reports (slot));
}
