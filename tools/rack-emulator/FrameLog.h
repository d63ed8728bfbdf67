#pragma once

#include "EmulatedRack.h"

#include <cstdio>
#include <string>

// The --log file: one JSON object per line, written and flushed as it happens so that a test can
// read the file while the emulator runs. Every line has "time" (seconds since the Unix epoch, to the
// microsecond), "rack", "port", "connection" (numbered from 1 per rack and port) and "direction":
//   in / out: a frame; "length" is the payload length (on the control port the length the header
//             claims), "payload" the payload bytes as lower-case hex (on the discovery port the whole
//             message); out-frames sent as a fault carry "fault".
//   event:    "event" names it (accepted, closed, refused-frame, identified, flood, ...), with details;
//             "flood" carries "frames" (flood frames sent) and "seconds" (the time they took).
namespace emulator
{
    class FrameLog
    {
    public:
        FrameLog() = default;
        ~FrameLog();

        // An empty path logs nothing. Returns false when the file cannot be opened.
        bool open (const std::string& path);

        void frame (const std::string& rack, int port, int connection, const char* direction,
                    std::size_t claimedLength, const Bytes& payload, const std::string& fault = {});
        void event (const std::string& rack, int port, int connection, const std::string& event,
                    const std::string& detailsJson = {});

        static std::string quoted (const std::string& text);

    private:
        void writeLine (const std::string& rack, int port, int connection, const std::string& rest);

        std::FILE* file = nullptr;
    };
}
