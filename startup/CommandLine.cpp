/*
 * Parses the command line against one table of options that serves both the application and
 * tarn-ctl commands. Each row gives an option's name, value, example and help line, and points to
 * a function that stores the value in Options and returns any problem. parseReading matches each
 * argument against the rows its caller reads, takes values inline after '=' or from the next
 * argument, keeps only the first error and collects unknown arguments in others; the two OSC texts
 * are checked together after the loop. helpText, versionLine and ignoredLine format output from
 * the same table and results.
 */
#include "startup/CommandLine.h"

#include "automation/CommandLineOptions.h"
#include "model/OutsideText.h"

#include <algorithm>
#include <functional>

namespace CommandLine
{
    namespace
    {
        // Sets what an option's value asks for; returns the problem with the value, or empty.
        using Apply = juce::String (*) (Options&, const juce::String& value);

        // A row of the table; valueName decides whether the option takes a value, and the other
        // texts feed the help and error messages.
        struct Option
        {
            const char* name;
            const char* valueName;   // nullptr for an option without a value
            const char* example;     // a good value, for messages
            const char* help;        // the application's help line; nullptr: only tarn-ctl reads it
            Apply apply;
        };

        // The sweep is reset to defaults whenever parsing fails, so a bad list never leaves part
        // of its addresses behind.
        juce::String applySweep (Options& options, const juce::String& value)
        {
            // A list that is refused leaves the host's own addresses.
            auto parsed = SweepAddresses::fromList (value);
            options.sweep = parsed ? *parsed : SweepAddresses();
            return parsed.reason();
        }

        // The two OSC options are kept as text here and read together once every argument is seen
        // (see parse): the allow list means nothing without the endpoint.
        juce::String applyOscEndpoint (Options& options, const juce::String& value)
        {
            options.oscEndpointText = value;
            return value.trim().isEmpty() ? "a port must follow" : juce::String();
        }

        juce::String applyOscAllowList (Options& options, const juce::String& value)
        {
            options.oscAllowListText = value;
            return value.trim().isEmpty() ? "a list of networks must follow" : juce::String();
        }

        // The endpoint parser fills address and port and returns its own problem text, or empty.
        juce::String applyWeb (Options& options, const juce::String& value)
        {
            if (value.trim().isEmpty())
                return "a port must follow";

            return CommandLineOptions::parseEndpoint (value, options.web.address, options.web.port);
        }

        juce::String applyScale (Options& options, const juce::String& value)
        {
            // The percent is stored even when empty, so a refused value leaves scalePercent
            // without a value.
            options.scalePercent = WindowScale::percentFromText (value);

            if (! options.scalePercent.has_value())
                return "\"" + value + "\" is not one of " + WindowScale::offeredList();

            return {};
        }

        // Row order is the order of the help text and of matching. The rows with a help line are
        // the ones the application reads, so -h, --json and --yes reach only tarn-ctl commands.
        const Option table[] = {
            { "--sweep", "ADDR[,ADDR...]", "127.0.0.1",
              "look for racks on the 24-bit networks of these IPv4 addresses instead of the host's own "
              "(loopback allowed)",
              applySweep },
            { "--scale", "PERCENT", "200",
              "show the window at 100, 125, 150 or 200 % for this run, instead of the scale chosen in "
              "the Setup dialog or the desktop's",
              applyScale },
            { "--osc", "[ADDR:]PORT", "9000",
              "serve OSC over UDP at this port, on 127.0.0.1 unless an IPv4 address is given",
              applyOscEndpoint },
            { "--osc-allow", "CIDR[,CIDR...]", "192.168.1.0/24",
              "with --osc on another address than loopback: the networks whose senders are served "
              "(loopback senders always are)",
              applyOscAllowList },
            { "--web", "[ADDR:]PORT", "8260",
              "serve the browser remote (HTTP) at this port, on 127.0.0.1 unless an IPv4 address is given; "
              "phones pair with the link the Setup dialog shows",
              applyWeb },
            { "--help", nullptr, nullptr, "print this help and end",
              [] (Options& options, const juce::String&) { options.help = true; return juce::String(); } },
            { "--version", nullptr, nullptr, "print the version and end",
              [] (Options& options, const juce::String&) { options.version = true; return juce::String(); } },
            { "-h", nullptr, nullptr, nullptr,
              [] (Options& options, const juce::String&) { options.help = true; return juce::String(); } },
            { "--json", nullptr, nullptr, nullptr,
              [] (Options& options, const juce::String&) { options.json = true; return juce::String(); } },
            { "--yes", nullptr, nullptr, nullptr,
              [] (Options& options, const juce::String&) { options.yes = true; return juce::String(); } },
        };

        // Whether a program reads a row: the application every row with a help line, a tarn-ctl
        // command the rows it names.
        using Reads = std::function<bool (const Option&)>;

        juce::String usageOf (const Option& option)
        {
            return option.valueName == nullptr ? juce::String (option.name)
                                               : juce::String (option.name) + " " + option.valueName;
        }

        // For example "--web: a port must follow ([ADDR:]PORT, for example --web 8260)"; a flag
        // has no example, so that part is left out.
        juce::String problemWith (const Option& option, const juce::String& problem)
        {
            juce::String text = juce::String (option.name) + ": " + problem + " (" + usageOf (option);

            if (option.example != nullptr)
                text << ", for example " << option.name << " " << option.example;

            return text + ")";
        }

        // The option an argument names, and its value when written as NAME=VALUE.
        const Option* optionNamedBy (const juce::String& argument, std::optional<juce::String>& inlineValue, const Reads& reads)
        {
            for (const auto& option : table)
            {
                // Rows the caller does not read are passed over, so their names end up in others.
                if (! reads (option))
                    continue;

                if (argument == option.name)
                    return &option;

                // Only valued options take NAME=VALUE: "--osc=9000" gives the value "9000", while
                // "--help=x" matches no row and is kept in others.
                if (option.valueName != nullptr && argument.startsWith (juce::String (option.name) + "="))
                {
                    inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
                    return &option;
                }
            }

            return nullptr;
        }

        Options parseReading (const juce::StringArray& arguments, const Reads& reads)
        {
            Options options;
            juce::StringArray seen;

            // Only the first problem is kept; later ones are dropped, but parsing still goes on
            // through every argument.
            const auto fail = [&options] (const juce::String& message)
            {
                if (options.error.isEmpty())
                    options.error = message;
            };

            for (int i = 0; i < arguments.size(); ++i)
            {
                std::optional<juce::String> value;
                const auto* option = optionNamedBy (arguments[i], value, reads);

                if (option == nullptr)
                {
                    options.others.add (arguments[i]);
                    continue;
                }

                // A flag said twice means the same; a value given twice is refused (which was meant?).
                if (option->valueName != nullptr && seen.contains (option->name))
                {
                    fail (problemWith (*option, "given more than once"));
                    continue;
                }

                seen.add (option->name);

                // The next argument is taken as the value whatever it looks like, so "--osc --web"
                // gives --osc the value "--web".
                if (option->valueName != nullptr && ! value.has_value())
                {
                    if (i + 1 >= arguments.size())
                    {
                        fail (problemWith (*option, juce::String (option->valueName) + " must follow"));
                        continue;
                    }

                    // Advancing i here keeps the value from being read again as an argument of its
                    // own.
                    value = arguments[++i];
                }

                // A flag's function gets an empty value, and so does "--osc=" with nothing after
                // the '='; the functions report that emptiness themselves.
                if (const auto problem = option->apply (options, value.value_or (juce::String())); problem.isNotEmpty())
                    fail (problemWith (*option, problem));
            }

            // The allow list alone is refused even when it is valid on its own.
            if (options.oscAllowListText && ! options.oscEndpointText)
                fail ("--osc-allow: needs --osc (" + juce::String (OscOptions::usage) + ")");

            // The pair is only read when no earlier problem was found, so at most one error is
            // reported. An empty osc.error leaves the error empty.
            if (options.oscEndpointText && options.error.isEmpty())
            {
                const auto osc = OscOptions::fromTexts (*options.oscEndpointText, options.oscAllowListText.value_or (""));
                options.osc = osc.options;
                fail (osc.error);
            }

            return options;
        }
    }

    Options parse (const juce::StringArray& arguments)
    {
        // The application reads every row that has a help line.
        return parseReading (arguments, [] (const Option& option) { return option.help != nullptr; });
    }

    Options parse (const juce::StringArray& arguments, const std::vector<const char*>& names)
    {
        return parseReading (arguments, [&names] (const Option& option)
        {
            // Names must equal a row's name exactly; a name that matches no row has no effect.
            return std::any_of (names.begin(), names.end(), [&option] (const char* name) { return juce::String (name) == option.name; });
        });
    }

    ArgumentTexts argumentTexts (const std::vector<std::string>& bytes)
    {
        ArgumentTexts texts;

        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // Each argument must be strict UTF-8 text; the first one that is not ends the
            // conversion with an error and no arguments.
            const auto text = OutsideText::strict (bytes[i]);

            if (! text)
                return { {}, (i == 0 ? juce::String ("the program's name") : "argument " + juce::String ((int) i))
                                 + " is not UTF-8 text" };

            // Index 0, the program's name, is checked but not kept.
            if (i > 0)
                texts.arguments.add (*text);
        }

        return texts;
    }

    juce::String helpText (const juce::String& programName)
    {
        // Each option's help runs in a column of its own, wrapped at 78 characters.
        constexpr int column = 26, width = 78;
        // The spaces that start each continuation line, so wrapped help stays in its column.
        const auto indent = juce::String::repeatedString (" ", column);

        juce::String text;
        text << "Usage: " << programName << " [OPTION]...\n"
             << "Remote control for Tarn 2260 ZAR racks of microphone preamplifiers.\n\n";

        for (const auto& option : table)
        {
            if (option.help == nullptr)
                continue;

            auto line = "  " + usageOf (option);
            // A short usage is padded out to the column; a longer one, such as "  --osc-allow
            // CIDR[,CIDR...]" at 28 characters, gets a line of its own and the help starts on the
            // next line.
            line = line.length() < column ? line.paddedRight (' ', column) : line + "\n" + indent;

            for (const auto& word : juce::StringArray::fromTokens (option.help, " ", {}))
            {
                // The length of the line being built so far; it equals the column only before the
                // first word, which therefore gets no leading space.
                const auto column0 = line.fromLastOccurrenceOf ("\n", false, false).length();

                // A word that would pass 78 characters goes to a new indented line. A single word
                // longer than the space left is still written in full.
                if (column0 > column && column0 + 1 + word.length() > width)
                    line << "\n" << indent;
                else if (column0 > column)
                    line << " ";

                line << word;
            }

            text << line << "\n";
        }

        return text + "\nOther arguments are ignored.\n";
    }

    juce::String versionLine()
    {
        // The version text comes from the TARN_VERSION macro given at build time.
        return juce::String ("Tarn 2260 ZAR ") + TARN_VERSION;
    }

    juce::String ignoredLine (const Options& options)
    {
        if (options.others.isEmpty())
            return {};

        juce::StringArray quoted;

        // Each argument is quoted so that empty arguments and arguments with spaces show clearly
        // in the message.
        for (const auto& argument : options.others)
            quoted.add (argument.quoted());

        return (options.others.size() == 1 ? "ignoring an argument that is no option: "
                                            : "ignoring arguments that are no option: ")
               + quoted.joinIntoString (" ");
    }
}
