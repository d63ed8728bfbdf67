#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the command line asks the emulator to be.
namespace emulator
{
    // Misbehaviour on the control port. Each fault fires after the given number of frames received on
    // a connection (the frame itself is handled first), on the first faultyConnections connections of
    // the rack (0: on every connection).
    struct ControlFaults
    {
        std::optional<int> closeAfter;       // close the connection
        std::optional<int> wrongMagicAfter;  // send one frame with a wrong magic number, stay open
        std::optional<int> hugeLengthAfter;  // send a header claiming 1 GiB, then a few bytes, stay open
        std::optional<int> resetAfter;       // send half a frame, then reset the connection
        std::optional<int> silentAfter;      // never send anything again on that connection
        bool oddLengths = false;             // send frames of lengths 0, 2, 13, 15, 40, 99, 100, 300 with replies
        bool refuse = false;                 // do not listen on the control port at all
        int faultyConnections = 1;
    };

    enum class DiscoveryMode
    {
        answer,       // answer queries and renames with a full record
        shortRecord,  // answer with the first 100 bytes of the record and stop
        silent        // accept, read, never answer
    };

    struct RackOptions
    {
        std::string address;
        std::string name;                               // empty: "ZAR " + address
        std::optional<std::array<std::uint8_t, 6>> mac; // empty: derived from the address
        int deviceType = 1;                             // 1 rack, 0 console
        int firmware = 7;
        DiscoveryMode discovery = DiscoveryMode::answer;
        ControlFaults faults;
        int replyDelayMs = 0;                           // every control-port frame goes out this much after it was made
    };

    struct Options
    {
        std::vector<RackOptions> racks;
        std::string logPath;
        double indicatorRateHz = 15.0;
        bool flood = false; // started connections send reports back to back, as fast as they are taken
        bool help = false;
    };

    struct ParseResult
    {
        Options options;
        std::string error; // not empty: the command line is wrong
    };

    ParseResult parseOptions (const std::vector<std::string>& arguments);

    extern const char* const usageText;
}
