#pragma once

#include "comms/RackFrameSocket.h"
#include "comms/RackProtocol.h"
#include "model/RackModel.h"

// One rack slot's control connection. It introduces the application with the identification block as
// the first frame of every new connection and writes every reply into the slot's part of the model.
// Commands are sent by the slot's worker, which owns this object and is the only thread that connects,
// sends and disconnects. connectionMade runs on the worker's thread inside connectToSocket;
// messageReceived runs on the connection's reading thread ("Rack read N") and writes the slot's values
// and signalLeds.
//
// A rack that stops acknowledging (power cut, cable pulled further along) ends the connection after
// peerSilenceSeconds: the worker's once-a-second poll keeps data in flight, and the system drops a
// connection whose data stays unacknowledged that long. A rack that acknowledges but sends no reports
// stays connected. When the link ends the slot's worker is woken to repair it.
class RackConnection : public RackFrameSocket
{
public:
    static constexpr int peerSilenceSeconds = 3;

    RackConnection (RackModel& model, int slot);
    ~RackConnection() override;

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;
    void readingStopped() override;

private:
    const RackProtocol::IdentificationBlock identification;
    RackModel& model;
    const int slot;

    JUCE_DECLARE_NON_COPYABLE (RackConnection)
};
