#pragma once

#include <cstdint>

// What a slot's link is doing, as the rack buttons show it: no rack assigned; a connection is being made
// or waits for its start command; the rack is connected and started; the last attempt to reach it
// failed (it is tried again every 2 s).
enum class LinkState : std::uint8_t
{
    none,
    connecting,
    connected,
    notReachable
};
