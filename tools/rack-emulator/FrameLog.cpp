/*
 * Writes the emulator's log as one JSON object per line. frame and event build the fields that
 * depend on the direction, and writeLine puts time, rack, port and connection in front and then
 * flushes. Nothing is written until open has succeeded with a path; while no file is open every
 * write returns at once, after the strings are built. quoted escapes text for JSON string values,
 * and payloads go out as lower-case hex.
 */
#include "FrameLog.h"

#include <chrono>

namespace emulator
{
    FrameLog::~FrameLog()
    {
        // The file is set only by a successful open, so a log that was never opened (empty path)
        // has nothing to close.
        if (file != nullptr)
            std::fclose (file);
    }

    bool FrameLog::open (const std::string& path)
    {
        // An empty path counts as success with logging turned off, so later writes find no file
        // and do nothing.
        if (path.empty())
            return true;

        // Mode "w" truncates an existing file, so each run starts with a fresh log.
        file = std::fopen (path.c_str(), "w");
        return file != nullptr;
    }

    std::string FrameLog::quoted (const std::string& text)
    {
        std::string out = "\"";

        // Reading each byte as unsigned char lets bytes from 0x80 up compare as large values, not
        // negative ones, so they reach the escape branch.
        for (const unsigned char c : text)
        {
            if (c == '"' || c == '\\')
            {
                out += '\\';
                out += (char) c;
            }
            else if (c < 0x20 || c >= 0x7f)
            {
                char escaped[8];
                std::snprintf (escaped, sizeof (escaped), "\\u%04x", c);
                out += escaped;
            }
            else
            {
                out += (char) c;
            }
        }

        return out + "\"";
    }

    void FrameLog::frame (const std::string& rack, int port, int connection, const char* direction,
                          std::size_t claimedLength, const Bytes& payload, const std::string& fault)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve (payload.size() * 2);

        for (const auto b : payload)
        {
            // High nibble first, so byte 0x3a becomes "3a".
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }

        // The claimed length is logged apart from the payload because a fault frame can claim far
        // more than it carries.
        std::string rest = "\"direction\":\"" + std::string (direction) + "\",\"length\":"
                         + std::to_string (claimedLength) + ",\"payload\":\"" + hex + "\"";

        if (! fault.empty())
            rest += ",\"fault\":" + quoted (fault);

        writeLine (rack, port, connection, rest);
    }

    void FrameLog::event (const std::string& rack, int port, int connection, const std::string& name,
                          const std::string& detailsJson)
    {
        // detailsJson is inserted as it is, so callers pass ready-made "key":value pairs without
        // braces.
        writeLine (rack, port, connection, "\"direction\":\"event\",\"event\":" + quoted (name)
                                               + (detailsJson.empty() ? "" : "," + detailsJson));
    }

    void FrameLog::writeLine (const std::string& rack, int port, int connection, const std::string& rest)
    {
        if (file == nullptr)
            return;

        // Microseconds since the epoch are split into whole seconds and a zero-padded fraction:
        // 5000042 µs prints as "5.000042".
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds> (
                                std::chrono::system_clock::now().time_since_epoch()).count();

        std::fprintf (file, "{\"time\":%lld.%06lld,\"rack\":%s,\"port\":%d,\"connection\":%d,%s}\n",
                      (long long) (micros / 1000000), (long long) (micros % 1000000), quoted (rack).c_str(),
                      port, connection, rest.c_str());
        // Flushing after each line lets a test read the file while the emulator is still running.
        std::fflush (file);
    }
}
