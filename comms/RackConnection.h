#pragma once

#include "comms/BoundedInterprocessConnection.h"
#include "comms/RackProtocol.h"
#include "model/RackModel.h"

// One rack slot's control connection. It introduces the application with the identification block as
// the first frame of every new connection and writes every reply into the slot's part of the model.
// Commands are sent by the slot's worker, which owns this object and is the only thread that connects,
// sends and disconnects. connectionMade runs on the worker's thread inside connectToSocket;
// messageReceived runs on the connection's reading thread and writes the slot's values and signalLeds.
class RackConnection : public BoundedInterprocessConnection
{
public:
    RackConnection (RackModel& model, int slot);
    ~RackConnection() override;

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    const RackProtocol::IdentificationBlock identification;
    RackModel& model;
    const int slot;

    JUCE_DECLARE_NON_COPYABLE (RackConnection)
};
