/*
 * Turns the command-line words into a ParseResult in one pass. Global options set fields on the
 * options directly. Rack options change the most recent --rack entry, so their order matters.
 * Options that need a value take the next word as it stands. The first error returns at once with
 * its message in result.error. A --help also returns at once, and otherwise at least one rack is
 * required.
 */
#include "EmulatorOptions.h"

#include <charconv>
#include <set>
#include <cstdio>
#include <stdexcept>

namespace emulator
{
    // The help text names each option by a string of its own, apart from the strings tested in
    // parseOptions, so the two must be kept in step by hand.
    const char* const usageText = R"(usage: rack-emulator --rack ADDR[,NAME] [rack options] [--rack ...] [options]

Behaves like one or more racks: for each --rack it listens on ADDR port 51001 (control) and
port 51000 (discovery), keeps the rack's full state and answers as a rack does. Prints "ready"
on its own line once every port listens; stops on SIGINT or SIGTERM.

Options:
  --rack ADDR[,NAME]        an emulated rack on IPv4 address ADDR (repeatable); NAME (at most
                            31 bytes) defaults to "ZAR ADDR"
  --log FILE                one JSON line per frame in and out and per connection event:
                            time (s since the epoch), rack, port, connection, direction
                            (in, out, event), length and payload hex, or event
  --indicator-rate HZ       IndicatorReports per second on each started connection
                            (default 15; 0 = only in reply to start and poll)
  --flood                   on each started connection send the rack's nine StateReports and an
                            IndicatorReport, over and over, as fast as the connection takes
                            them (replies to commands still go first); flood frames are not
                            logged one by one: a "flood" event each second and at the close
                            gives their count
  --help                    this text

Rack options (apply to the --rack before them):
  --mac XX:XX:XX:XX:XX:XX   MAC address (default 02:5a and the four address bytes)
  --firmware N              firmware version 0..255 in the device record (default 7)
  --console                 answer discovery as a console (device type 0)
  --short-record            answer discovery with 100 bytes of the record and stop
  --discovery-silent        accept discovery connections, never answer
  --refuse                  do not listen on the control port (connections are refused)
  --close-after N           close the control connection after N frames received
  --wrong-magic-after N     after N frames received send a frame with a wrong magic number
  --huge-length-after N     after N frames received send a header claiming a 1 GiB payload
  --reset-after N           after N frames received send half a frame and reset the connection
  --silent-after N          after N frames received never send anything again (0: from the start)
  --odd-lengths             send frames of odd lengths along with every batch of replies
  --faulty-connections K    the faults above hit the first K connections (default 1; 0 = all)
  --reply-delay MS          send every control-port frame MS milliseconds after it was made (the
                            state it reports is the state of that moment), in order; every connection

Exit status: 0 after a stop signal, 1 when a port cannot be opened, 2 for a bad command line.
)";

    namespace
    {
        std::optional<int> parseInt (const std::string& text, int minimum, int maximum)
        {
            int value = 0;
            const auto* end = text.data() + text.size();
            const auto [rest, error] = std::from_chars (text.data(), end, value);

            // from_chars must use up the whole text, so 5ms, a leading space or +5 are refused,
            // just like values outside minimum to maximum.
            if (error != std::errc() || rest != end || value < minimum || value > maximum)
                return std::nullopt;

            return value;
        }

        std::optional<std::array<std::uint8_t, 6>> parseMac (const std::string& text)
        {
            std::array<std::uint8_t, 6> mac {};
            unsigned int bytes[6];
            char tail = 0;

            // Requires exactly 17 characters and six hex groups of up to two digits each. The
            // trailing %c matches only an extra character, which turns the count into 7 and fails
            // the test.
            if (text.size() != 17
                || std::sscanf (text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2],
                                &bytes[3], &bytes[4], &bytes[5], &tail) != 6)
                return std::nullopt;

            for (int i = 0; i < 6; ++i)
                mac[(size_t) i] = (std::uint8_t) bytes[i];

            return mac;
        }
    }

    ParseResult parseOptions (const std::vector<std::string>& arguments)
    {
        ParseResult result;
        auto& options = result.options;

        // Sets the message and returns result as it has been built so far, so each failure path is
        // a single return of fail.
        auto fail = [&result] (std::string message) {
            result.error = std::move (message);
            return result;
        };

        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const auto& option = arguments[i];

            // Help wins over everything after it, including a missing --rack. Words before it that
            // failed have already returned.
            if (option == "--help" || option == "-h")
            {
                options.help = true;
                return result;
            }

            // Each option in this list takes the next word whatever it looks like, so --log
            // --flood logs to a file named --flood.
            const bool takesValue = option == "--rack" || option == "--log" || option == "--indicator-rate"
                                 || option == "--mac" || option == "--firmware" || option == "--close-after"
                                 || option == "--wrong-magic-after" || option == "--huge-length-after"
                                 || option == "--reset-after" || option == "--silent-after"
                                 || option == "--faulty-connections" || option == "--reply-delay";
            std::string value;

            if (takesValue)
            {
                if (i + 1 >= arguments.size())
                    return fail (option + " needs a value");

                // Moves i past the value as well, so the next pass starts at the following option.
                value = arguments[++i];
            }

            if (option == "--rack")
            {
                RackOptions rack;
                const auto comma = value.find (',');
                rack.address = value.substr (0, comma);
                if (comma != std::string::npos)
                    rack.name = value.substr (comma + 1);
                // 31 is the size of the name field in the discovery record.
                if (rack.name.size() > 31)
                    return fail ("rack name '" + rack.name + "' is longer than the record's 31 bytes");
                options.racks.push_back (rack);
                // Each --rack starts a new entry, and later rack options change it until the next
                // --rack.
                continue;
            }

            if (option == "--flood")
            {
                options.flood = true;
                continue;
            }

            if (option == "--log")
            {
                options.logPath = value;
                continue;
            }

            if (option == "--indicator-rate")
            {
                try
                {
                    size_t used = 0;
                    // stod may stop early, so used must equal the text's length, and 15x is
                    // refused. Out-of-range values are thrown into the same catch, so they get the
                    // same message.
                    options.indicatorRateHz = std::stod (value, &used);
                    if (used != value.size() || options.indicatorRateHz < 0 || options.indicatorRateHz > 1000)
                        throw std::invalid_argument (value);
                }
                catch (const std::exception&)
                {
                    return fail ("--indicator-rate needs a number of reports per second from 0 to 1000");
                }
                continue;
            }

            // Lists every rack option, with or without a value. Anything else that gets this far
            // is an unknown option, or a stray word if it does not start with a dash.
            static const std::set<std::string> rackOptions = {
                "--mac", "--firmware", "--console", "--short-record", "--discovery-silent", "--refuse",
                "--odd-lengths", "--close-after", "--wrong-magic-after", "--huge-length-after", "--reset-after",
                "--silent-after", "--faulty-connections", "--reply-delay",
            };

            if (rackOptions.count (option) == 0)
                return fail (option.empty() || option[0] != '-' ? "unexpected argument '" + option + "'"
                                                                : "unknown option '" + option + "'");

            // A rack option needs a rack to attach to, so one given before the first --rack fails.
            if (options.racks.empty())
                return fail (option + " must follow the --rack it applies to");

            auto& rack = options.racks.back();
            auto& faults = rack.faults;

            // Writes the parsed count, or nullopt, into the chosen field and returns whether it
            // parsed.
            auto count = [&] (std::optional<int>& target) {
                target = parseInt (value, 0, 1000000);
                return target.has_value();
            };

            if (option == "--mac")
            {
                rack.mac = parseMac (value);
                if (! rack.mac)
                    return fail ("bad MAC address '" + value + "' (expected xx:xx:xx:xx:xx:xx)");
            }
            else if (option == "--firmware")
            {
                const auto firmware = parseInt (value, 0, 255);
                if (! firmware)
                    return fail ("--firmware needs a number from 0 to 255");
                // Stored as an int, but deviceRecord writes it as a single byte, hence the 0 to
                // 255 range.
                rack.firmware = *firmware;
            }
            else if (option == "--console")
                rack.deviceType = 0;
            else if (option == "--short-record")
                rack.discovery = DiscoveryMode::shortRecord;
            else if (option == "--discovery-silent")
                rack.discovery = DiscoveryMode::silent;
            else if (option == "--refuse")
                faults.refuse = true;
            else if (option == "--odd-lengths")
                faults.oddLengths = true;
            else if (option == "--reply-delay")
            {
                const auto delay = parseInt (value, 0, 60000);
                if (! delay)
                    return fail ("--reply-delay needs milliseconds from 0 to 60000");
                rack.replyDelayMs = *delay;
            }
            else if (option == "--close-after" || option == "--wrong-magic-after" || option == "--huge-length-after"
                     || option == "--reset-after" || option == "--silent-after")
            {
                // Picks the field by option name. --silent-after is the last choice of the chain
                // and is reached only because the enclosing test admits just these five names.
                auto& target = option == "--close-after"         ? faults.closeAfter
                             : option == "--wrong-magic-after"   ? faults.wrongMagicAfter
                             : option == "--huge-length-after"   ? faults.hugeLengthAfter
                             : option == "--reset-after"         ? faults.resetAfter
                                                                 : faults.silentAfter;
                if (! count (target))
                    return fail (option + " needs a frame count (0 or more)");
            }
            else // --faulty-connections
            {
                // By elimination this branch handles --faulty-connections, the only rack option
                // left.
                const auto k = parseInt (value, 0, 1000000);
                if (! k)
                    return fail ("--faulty-connections needs a count (0 = all)");
                faults.faultyConnections = *k;
            }
        }

        // Checked only at the end, so a line with no --rack but with otherwise valid global
        // options still fails.
        if (options.racks.empty())
            return fail ("at least one --rack is needed");

        return result;
    }
}
