// The rack emulator is the other side of every link test, so its own behaviour is pinned here: its
// command-line errors and its discovery port.

#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Sends a request to a discovery port and collects what comes back: a whole record, or what came
    // within the time (short for a check that nothing, or no more, comes).
    Bytes askDiscoveryPort (const juce::String& address, const Bytes& request,
                            std::chrono::milliseconds timeout = generousDeadline)
    {
        // Port 51000 is the discovery port; when the connect fails the result is empty, which the
        // callers see as size 0.
        juce::StreamingSocket socket;
        if (! socket.connect (address, 51000, 2000))
            return {};

        socket.write (request.data(), (int) request.size());
        Bytes reply;

        // Polls until the lambda returns true or the time runs out; each poll waits at most 20 ms
        // for bytes.
        waitUntil ([&] {
            if (socket.waitUntilReady (true, 20) != 1)
                return false;

            juce::uint8 buffer[256];
            // A read of zero or less is taken as the peer closing, which ends the wait with
            // whatever has been collected.
            const int n = socket.read (buffer, sizeof (buffer), false);
            if (n <= 0)
                return true;   // closed
            reply.insert (reply.end(), buffer, buffer + n);
            // 123 is the record size; one read may take more, so a longer reply shows up as a size
            // mismatch in the asserts.
            return reply.size() >= 123;
        }, timeout);

        return reply;
    }

    const Bytes query { 0, 0, 0, 0, 0xed, 0xac, 0xef, 0x0d, 0, 0, 0xff, 0xff };

    Bytes renameRequest (const std::string& name)
    {
        // A 12-byte header, then a 31-byte name field from byte 12 to byte 42, zero-padded; a
        // 31-character name leaves no terminator.
        Bytes request { 31, 0, 0, 0, 0xed, 0xac, 0xef, 0x0d, 1, 0, 1, 0 };
        request.resize (43, 0);
        std::copy (name.begin(), name.end(), request.begin() + 12);
        return request;
    }

    std::string nameIn (const Bytes& record)
    {
        std::string name;
        // The record's name field is bytes 17 to 47; the name ends at the first zero or at the end
        // of the field.
        for (size_t i = 17; i < 48 && record[i] != 0; ++i)
            name += (char) record[i];
        return name;
    }

    Bytes slice (const Bytes& bytes, size_t from, size_t count)
    {
        return Bytes (bytes.begin() + (long) from, bytes.begin() + (long) (from + count));
    }
}

TEST (RackEmulator, RefusesBadCommandLinesWithAClearMessage)
{
    testsupport::RackEmulator holder;
    ASSERT_TRUE (holder.start ({ "--rack", "127.0.0.64" })) << holder.failure;

    struct Case { juce::StringArray arguments; int exitCode; const char* message; };
    // Argument errors exit with code 2 and the listen failure with 1; each message must appear in
    // the emulator's output.
    const Case cases[] = {
        { { "--rack", "127.0.0.300" }, 2, "bad address '127.0.0.300'" },
        { { "--rack", "localhost" }, 2, "bad address 'localhost'" },
        { { "--rack", "127.0.0.64" }, 1, "cannot listen on 127.0.0.64:51001" },
        { { "--indicator-rate", "5" }, 2, "at least one --rack" },
        { { "--rack", "127.0.0.65", "--bogus" }, 2, "unknown option '--bogus'" },
        { { "--close-after", "3", "--rack", "127.0.0.65" }, 2, "--close-after must follow the --rack" },
        { { "--rack", "127.0.0.65", "--close-after", "x" }, 2, "--close-after needs a frame count" },
        { { "--rack", "127.0.0.65", "--mac", "00:11" }, 2, "bad MAC address" },
        { { "--rack", "127.0.0.65", "--firmware" }, 2, "--firmware needs a value" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        testsupport::RackEmulator emulator;
        // The emulator ends by itself; its code and whole output are read once it has ended.
        EXPECT_FALSE (emulator.start (c.arguments));
        EXPECT_TRUE (emulator.failure.startsWith ("rack-emulator ended with code")) << emulator.failure;
        // stop() returns the emulator's exit code.
        EXPECT_EQ (emulator.stop(), c.exitCode) << emulator.failure;
        EXPECT_TRUE (emulator.output.contains (c.message)) << emulator.output;
    }

    EXPECT_EQ (holder.stop(), 0) << holder.output;
}

TEST (RackEmulator, DiscoveryPortAnswersQueriesAndRenames)
{
    // 31 characters fill the name field exactly.
    const std::string fullName (31, 'N');
    testsupport::RackEmulator emulator;
    // Options after a --rack apply to that rack; the text after the comma in the address sets its
    // name.
    ASSERT_TRUE (emulator.start ({ "--rack", "127.0.0.66",
                                   "--rack", "127.0.0.67," + juce::String (fullName), "--mac", "00:1b:2c:0a:ff:07", "--firmware", "9",
                                   "--rack", "127.0.0.68", "--console",
                                   "--rack", "127.0.0.69", "--short-record",
                                   "--rack", "127.0.0.70", "--discovery-silent" }))
        << emulator.failure;

    const auto record = askDiscoveryPort ("127.0.0.66", query);
    ASSERT_EQ (record.size(), 123u);
    EXPECT_EQ (slice (record, 4, 4), (Bytes { 0xed, 0xac, 0xef, 0x0d }));
    EXPECT_EQ (slice (record, 12, 5), (Bytes { 1, 0, 0, 0, 7 }));     // rack, firmware 7
    // Without a chosen name, the name is "ZAR " followed by the address.
    EXPECT_EQ (nameIn (record), "ZAR 127.0.0.66");
    EXPECT_EQ (slice (record, 48, 6), (Bytes { 0x02, 0x5a, 127, 0, 0, 66 }));
    EXPECT_EQ (slice (record, 54, 4), (Bytes { 127, 0, 0, 66 }));
    EXPECT_EQ (slice (record, 58, 65), Bytes (65, 0));

    // A rename is answered with the new record; the MAC stays the same, and a later query shows
    // that the name was kept.
    const auto renamed = askDiscoveryPort ("127.0.0.66", renameRequest ("Stage Left 02"));
    ASSERT_EQ (renamed.size(), 123u);
    EXPECT_EQ (nameIn (renamed), "Stage Left 02");
    EXPECT_EQ (slice (renamed, 48, 6), slice (record, 48, 6));
    EXPECT_EQ (nameIn (askDiscoveryPort ("127.0.0.66", query)), "Stage Left 02");

    const auto chosen = askDiscoveryPort ("127.0.0.67", query);
    ASSERT_EQ (chosen.size(), 123u);
    EXPECT_EQ (slice (chosen, 17, 31), Bytes (31, 'N'));             // no terminator left
    EXPECT_EQ (slice (chosen, 48, 6), (Bytes { 0x00, 0x1b, 0x2c, 0x0a, 0xff, 0x07 }));
    // --firmware 9 sets byte 16, which is 7 by default.
    EXPECT_EQ (chosen[16], 9);

    const auto console = askDiscoveryPort ("127.0.0.68", query);
    ASSERT_EQ (console.size(), 123u);
    // --console clears bytes 12 to 15, which hold 1, 0, 0, 0 for a rack.
    EXPECT_EQ (slice (console, 12, 4), (Bytes { 0, 0, 0, 0 }));

    // --short-record sends 100 of the 123 bytes; the wait is cut to 2000 ms because the record
    // never completes.
    EXPECT_EQ (askDiscoveryPort ("127.0.0.69", query, std::chrono::milliseconds (2000)).size(), 100u);
    EXPECT_TRUE (askDiscoveryPort ("127.0.0.70", query, std::chrono::milliseconds (300)).empty());

    // An identify request is logged and not answered.
    EXPECT_TRUE (askDiscoveryPort ("127.0.0.66", { 0, 0, 0, 0, 0xed, 0xac, 0xef, 0x0d, 2, 0, 1, 0 }, std::chrono::milliseconds (300)).empty());
    // The log is written as the emulator runs, so it is polled until the identify line appears.
    EXPECT_TRUE (waitUntil ([&] {
        for (auto& line : emulator.log())
            if (line.event == "identify" && line.rack == "127.0.0.66")
                return true;
        return false;
    })) << emulator.logFile.loadFileAsString();

    EXPECT_EQ (emulator.stop(), 0) << emulator.output;
}

// --flood: once started, the connection brings whole, well-formed reports back to back, a command
// sent in the middle of it is still applied and answered, and the log counts the flood.
TEST (RackEmulator, FloodSendsWholeReportsAndStillAnswersCommands)
{
    testsupport::RackEmulator emulator;
    // Indicators are still counted during the flood even though the indicator rate is 0.
    ASSERT_TRUE (emulator.start ({ "--rack", "127.0.0.71", "--flood", "--indicator-rate", "0" })) << emulator.failure;

    juce::StreamingSocket socket;
    ASSERT_TRUE (socket.connect ("127.0.0.71", 51001, 2000));

    const auto send = [&socket] (Bytes payload) {
        // A 4-byte fixed start, then the payload length in byte 4 with three zero bytes; the cast
        // to uint8 holds here because no payload in this test is longer than 40 bytes.
        Bytes frame { 0x38, 0x0b, 0, 0, (juce::uint8) payload.size(), 0, 0, 0 };
        frame.insert (frame.end(), payload.begin(), payload.end());
        return socket.write (frame.data(), (int) frame.size()) == (int) frame.size();
    };

    Bytes start (20, 0);
    start[0] = 100;
    // Both frames are sent before anything is read; the loop below allows the one-byte
    // acknowledgement among the reports.
    ASSERT_TRUE (send (Bytes (40, 0)));
    ASSERT_TRUE (send (start));

    // Reads frame by frame; false on a broken frame or when the deadline passes.
    Bytes stream;
    // Parses what is already buffered before reading more, so several frames taken in one read are
    // all returned in turn.
    const auto nextFrame = [&] (Bytes& payload) {
        bool whole = false;

        waitUntil ([&] {
            if (stream.size() >= 8)
            {
                // The length is little-endian: a 14-byte report arrives as 0e 00 00 00, giving 14.
                const auto length = (size_t) stream[4] | ((size_t) stream[5] << 8) | ((size_t) stream[6] << 16)
                                  | ((size_t) stream[7] << 24);

                // A wrong start or a length above 100 counts as a broken frame, and nextFrame
                // returns false.
                if (slice (stream, 0, 4) != Bytes { 0x38, 0x0b, 0, 0 } || length > 100)
                    return true;

                if (stream.size() >= 8 + length)
                {
                    payload = slice (stream, 8, length);
                    // Only the frame that was read is removed; any bytes after it stay for the
                    // next call.
                    stream.erase (stream.begin(), stream.begin() + 8 + (long) length);
                    whole = true;
                    return true;
                }
            }

            if (socket.waitUntilReady (true, 20) != 1)
                return false;

            juce::uint8 buffer[4096];
            const int n = socket.read (buffer, sizeof (buffer), false);
            // A closed connection ends the wait without a frame, so nextFrame returns false.
            if (n <= 0)
                return true;
            stream.insert (stream.end(), buffer, buffer + n);
            return false;
        });

        return whole;
    };

    Bytes payload;
    int reports = 0;
    int indicators = 0;

    // 5000 frames read back to back show that the flood keeps every frame whole.
    while (reports + indicators < 5000)
    {
        ASSERT_TRUE (nextFrame (payload)) << "after " << reports << " reports";
        if (payload.size() == 14)
            ++reports;
        else if (payload.size() == 3)
            ++indicators;
        else
            ASSERT_EQ (payload.size(), 1u); // the acknowledgement of the identification
    }

    EXPECT_GT (indicators, 0);

    Bytes settings (20, 0);
    settings[0] = 99;
    settings[1] = 3;
    settings[11] = 42;
    settings[13] = 60;
    // A settings command sent while the flood runs; it counts as answered once a report carries
    // its byte 1 (3) and byte 11 (42).
    ASSERT_TRUE (send (settings));

    bool answered = false;
    while (! answered)
    {
        ASSERT_TRUE (nextFrame (payload)) << "the settings were never reported back";
        // Flood reports keep arriving before the answer, so frames are skipped until a report
        // matches.
        answered = payload.size() == 14 && payload[1] == 3 && payload[11] == 42;
    }

    // Closing makes the emulator log its last flood count, which the sum below needs.
    socket.close();
    // The counts, the last one logged at the close, add up to at least what was read.
    EXPECT_TRUE (waitUntil ([&] {
        int flooded = 0;
        for (auto& line : emulator.log())
            if (line.event == "flood")
                flooded += (int) line.all["frames"];
        return flooded >= 5000;
    }));

    EXPECT_EQ (emulator.stop(), 0) << emulator.output;
}
