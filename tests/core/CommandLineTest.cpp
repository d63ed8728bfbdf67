/*
 * Tests CommandLine through tables of argument lists. Each case gives either the values a parse
 * must yield or a fragment its error must contain. They cover --sweep, the two OSC options,
 * --scale, arguments that are no option, the subsets of options a tarn-ctl command names, --help
 * and --version, the help text's layout and the UTF-8 check on raw argument bytes.
 */
#include "startup/CommandLine.h"

#include <gtest/gtest.h>

using Texts = std::vector<juce::String>;

TEST (CommandLine, SweepTakesAListOfAddressesOnce)
{
    struct Case { juce::StringArray arguments; Texts given; juce::String errorMentions; };
    const Case cases[] = {
        { {}, {}, {} },
        { { "--sweep", "127.0.0.1" }, { "127.0.0.1" }, {} },
        { { "--sweep", "127.0.0.1,10.0.0.7" }, { "127.0.0.1", "10.0.0.7" }, {} },
        { { "--sweep=127.0.0.1, 127.0.0.2" }, { "127.0.0.1", "127.0.0.2" }, {} },
        { { "--sweep", "127.0.0.1,127.0.0.1" }, { "127.0.0.1" }, {} },
        { { "--sweep" }, {}, "must follow" },
        { { "--sweep", "" }, {}, "must follow" },
        { { "--sweep=" }, {}, "must follow" },
        { { "--sweep", "127.0.0.1,,127.0.0.2" }, {}, "missing" },
        { { "--sweep", "127.0.0.1," }, {}, "missing" },
        { { "--sweep", "192.168.1.300" }, {}, "\"192.168.1.300\" is not an IPv4 address" },
        { { "--sweep", "localhost" }, {}, "\"localhost\"" },
        { { "--sweep", "::1" }, {}, "\"::1\"" },
        { { "--sweep", "127.0.0.1", "--sweep", "127.0.0.2" }, {}, "more than once" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = CommandLine::parse (c.arguments);
        const auto what = c.arguments.joinIntoString (" ");

        if (c.errorMentions.isEmpty())
        {
            EXPECT_TRUE (parsed.error.isEmpty()) << what << ": " << parsed.error;
            EXPECT_EQ (parsed.sweep.givenAddresses(), c.given) << what;
            // The sweep falls back to the host's own addresses exactly when no address was given.
            EXPECT_EQ (parsed.sweep.usesHostAddresses(), c.given.empty()) << what;
        }
        else
        {
            // Every sweep error carries the option's prefix and an example of correct use,
            // whatever went wrong.
            EXPECT_TRUE (parsed.error.contains (c.errorMentions)) << what << ": " << parsed.error;
            EXPECT_TRUE (parsed.error.startsWith ("--sweep: ")) << what << ": " << parsed.error;
            EXPECT_TRUE (parsed.error.contains ("for example --sweep 127.0.0.1")) << what << ": " << parsed.error;
        }
    }
}

// The two OSC options are read together, whatever their order, and only with the endpoint given.
TEST (CommandLine, OscTakesAnEndpointAndItsAllowList)
{
    struct Case { juce::StringArray arguments; juce::String endpoint; bool allowsTenNet; juce::String errorMentions; };
    const Case cases[] = {
        { {}, {}, false, {} },
        { { "--osc", "9000" }, "127.0.0.1:9000", false, {} },
        { { "--osc-allow", "10.0.0.0/8", "--osc=0.0.0.0:9001" }, "0.0.0.0:9001", true, {} },
        { { "--osc", "9000", "--osc-allow", "10.0.0.0/8,192.168.1.0/24" }, "127.0.0.1:9000", true, {} },
        { { "--osc" }, {}, false, "--osc: [ADDR:]PORT must follow" },
        { { "--osc=" }, {}, false, "--osc: a port must follow" },
        { { "--osc", "70000" }, {}, false, "\"70000\" is not a port number" },
        { { "--osc", "9000", "--osc", "9001" }, {}, false, "--osc: given more than once" },
        { { "--osc-allow", "10.0.0.0/8" }, {}, false, "--osc-allow: needs --osc" },
        { { "--osc", "9000", "--osc-allow", "10.0.0.0/40" }, {}, false, "\"10.0.0.0/40\" is not an IPv4 network" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = CommandLine::parse (c.arguments);
        const auto what = c.arguments.joinIntoString (" ");

        if (c.errorMentions.isNotEmpty())
        {
            EXPECT_TRUE (parsed.error.contains (c.errorMentions)) << what << ": " << parsed.error;
            continue;
        }

        EXPECT_TRUE (parsed.error.isEmpty()) << what << ": " << parsed.error;
        EXPECT_EQ (parsed.osc.enabled(), c.endpoint.isNotEmpty()) << what;

        if (c.endpoint.isNotEmpty())
        {
            EXPECT_EQ (parsed.osc.endpointText(), c.endpoint) << what;
        }

        EXPECT_EQ (parsed.osc.allows ("10.1.2.3"), c.allowsTenNet) << what;
        EXPECT_TRUE (parsed.osc.allows ("127.0.0.9")) << what;
    }
}

TEST (CommandLine, ScaleTakesAnOfferedPercent)
{
    // Where a value is refused the process ends, whatever was read so far.
    struct Case { juce::StringArray arguments; WindowScale::Choice percent; juce::String errorMentions; };
    // Each refused value is quoted in the error. Digit strings too long for a percent must be
    // refused too, not read as one of the offered values.
    const Case cases[] = {
        { {}, {}, {} },
        { { "--scale", "100" }, 100, {} },
        { { "--scale", "125" }, 125, {} },
        { { "--scale=150" }, 150, {} },
        { { "--scale", "200" }, 200, {} },
        { { "--scale", "175" }, {}, "\"175\" is not one of 100, 125, 150, 200" },
        { { "--scale", "200%" }, {}, "\"200%\"" },
        { { "--scale", "auto" }, {}, "\"auto\"" },
        { { "--scale", "-100" }, {}, "\"-100\"" },
        { { "--scale", "4294967396" }, {}, "\"4294967396\" is not one of" },
        { { "--scale", "18446744073709551816" }, {}, "\"18446744073709551816\"" },
        { { "--scale" }, {}, "PERCENT must follow" },
        { { "--scale", "100", "--scale=200" }, {}, "more than once" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = CommandLine::parse (c.arguments);
        const auto what = c.arguments.joinIntoString (" ");
        if (c.errorMentions.isEmpty())
        {
            EXPECT_TRUE (parsed.error.isEmpty()) << what << ": " << parsed.error;
            // Without --scale, scalePercent stays nullopt, which follows the desktop.
            EXPECT_EQ (parsed.scalePercent, c.percent) << what;
        }
        else
            EXPECT_TRUE (parsed.error.startsWith ("--scale: ") && parsed.error.contains (c.errorMentions))
                << what << ": " << parsed.error;
    }
}

TEST (CommandLine, ArgumentsThatAreNoOptionAreIgnoredAndNamedOnOneLine)
{
    // Desktop launchers pass files and URLs; a value that only looks like an option's stays apart.
    const auto parsed = CommandLine::parse ({ "/home/user/show.bin", "--sweeps", "--sweep", "127.0.0.1", "-psn_0_1",
                                              "127.0.0.2" });

    EXPECT_TRUE (parsed.error.isEmpty()) << parsed.error;
    EXPECT_EQ (parsed.sweep.givenAddresses(), Texts { "127.0.0.1" });
    EXPECT_EQ (parsed.others, (juce::StringArray { "/home/user/show.bin", "--sweeps", "-psn_0_1", "127.0.0.2" }));

    const auto line = CommandLine::ignoredLine (parsed);
    // The ignored arguments are quoted on one line, so no argument can break it into several.
    EXPECT_FALSE (line.containsAnyOf ("\r\n"));
    EXPECT_TRUE (line.contains ("\"/home/user/show.bin\" \"--sweeps\" \"-psn_0_1\" \"127.0.0.2\"")) << line;

    // With nothing ignored, the line is empty and no message needs to be shown.
    EXPECT_TRUE (CommandLine::ignoredLine (CommandLine::parse ({ "--help" })).isEmpty());

    // A bad value is still refused when other arguments are ignored.
    EXPECT_TRUE (CommandLine::parse ({ "file.txt", "--sweep", "1.2.3.300" }).error.contains ("1.2.3.300"));
}

// A tarn-ctl command reads the options it names, by the same rows: the rest (its racks, and the options
// of other commands or of the application) stay in order among the others.
TEST (CommandLine, ACommandReadsOnlyTheOptionsItNames)
{
    // names is the subset a tarn-ctl command reads. Every other argument must keep its order among
    // the others.
    struct Case { juce::StringArray arguments; std::vector<const char*> names; juce::StringArray others; juce::String errorMentions; };
    // In the third case only --sweep is named, so "--scale" and its value "200" both stay among
    // the others. A value is taken only for a named option.
    const Case cases[] = {
        { { "a", "--web=198.18.7.1:8260", "b", "--osc", "9000" }, { "--osc", "--web" }, { "a", "b" }, {} },
        { { "--json", "rack", "--json", "--yes" }, { "--json", "--yes" }, { "rack" }, {} },
        { { "--json", "--scale", "200", "-h" }, { "--sweep" }, { "--json", "--scale", "200", "-h" }, {} },
        { { "--osc", "1", "--osc=2" }, { "--osc" }, {}, "--osc: given more than once" },
        { { "--web", "1", "--web=2" }, { "--web" }, {}, "--web: given more than once" },
        { { "--web=" }, { "--web" }, {}, "--web: a port must follow" },
        { { "--osc-allow", "10.0.0.0/8", "rack" }, { "--osc", "--osc-allow" }, {}, "--osc-allow: needs --osc" },
        { { "--sweep", "1.2.3.300", "rack" }, { "--sweep" }, {}, "--sweep: \"1.2.3.300\" is not an IPv4 address" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = CommandLine::parse (c.arguments, c.names);
        const auto what = c.arguments.joinIntoString (" ");

        if (c.errorMentions.isNotEmpty())
        {
            EXPECT_TRUE (parsed.error.contains (c.errorMentions)) << what << ": " << parsed.error;
            continue;
        }

        EXPECT_TRUE (parsed.error.isEmpty()) << what << ": " << parsed.error;
        EXPECT_EQ (parsed.others, c.others) << what;
    }

    // "-h" sets help only because it is named here. The bare web port is expected to bind to
    // 127.0.0.1.
    const auto served = CommandLine::parse ({ "--osc", "198.18.0.1:9000", "--osc-allow", "198.18.5.0/24", "--web", "8260", "-h", "rack" },
                                            { "--osc", "--osc-allow", "--web", "-h" });
    EXPECT_EQ (served.osc.endpointText(), "198.18.0.1:9000");
    EXPECT_TRUE (served.osc.allows ("198.18.5.7"));
    EXPECT_EQ (served.web.endpointText(), "127.0.0.1:8260");
    EXPECT_TRUE (served.help);

    const auto stored = CommandLine::parse ({ "--yes", "--json" }, { "--json", "--yes" });
    EXPECT_TRUE (stored.json && stored.yes);

    // The application reads none of the tool's own options: they are arguments it ignores.
    const auto application = CommandLine::parse ({ "--json", "--yes", "-h" });
    // Without a list of names, the tool's own options are not read, even "-h".
    EXPECT_FALSE (application.json || application.yes || application.help);
    EXPECT_EQ (application.others, (juce::StringArray { "--json", "--yes", "-h" }));
}

TEST (CommandLine, HelpAndVersionAreAskedForWhateverElseIsGiven)
{
    // help is set even though "bad" is no sweep address. Only the flags are checked here, not the
    // error.
    const auto help = CommandLine::parse ({ "--sweep", "bad", "--help" });
    EXPECT_TRUE (help.help);
    EXPECT_FALSE (help.version);

    const auto version = CommandLine::parse ({ "--version", "whatever" });
    EXPECT_TRUE (version.version);
    // The extra argument goes among the others and is not an error.
    EXPECT_TRUE (version.error.isEmpty());

    // TARN_VERSION comes from the build, so the test follows whatever version is built.
    EXPECT_EQ (CommandLine::versionLine(), juce::String ("Tarn 2260 ZAR ") + TARN_VERSION);
}

TEST (CommandLine, HelpListsEveryOptionOnceWithinEightyColumns)
{
    const auto text = CommandLine::helpText ("tarn2260zar");
    // The program's name given to helpText appears in the usage line.
    EXPECT_TRUE (text.startsWith ("Usage: tarn2260zar [OPTION]...\n"));

    for (const auto* option : { "  --sweep ADDR[,ADDR...]", "  --scale PERCENT", "  --help", "  --version" })
    {
        EXPECT_TRUE (text.contains (option)) << option;
        // The first and last index being equal proves the option is listed exactly once.
        EXPECT_EQ (text.indexOf (option), text.lastIndexOf (option)) << option;
    }

    // The trailing space keeps "-h" from matching inside "--help".
    for (const auto* toolOnly : { "--json", "--yes", "-h " })
        EXPECT_FALSE (text.contains (toolOnly)) << toolOnly;

    // Every line stays within 78 columns, inside the eighty the test names.
    for (const auto& line : juce::StringArray::fromLines (text))
        EXPECT_LE (line.length(), 78) << line;
}

// The raw arguments are checked before anything reads them as text; an overlong form anywhere, the
// program's name included, is refused by position, without echoing the bytes.
TEST (CommandLine, ArgumentBytesMustBeStandardUtf8)
{
    // A null errorMentions marks bytes that must be accepted.
    struct Case { std::vector<std::string> argv; const char* errorMentions; };
    const Case cases[] = {
        { { "Tarn2260ZAR" }, nullptr },
        { { "Tarn2260ZAR", "--sweep", "127.0.0.1" }, nullptr },
        { { "/opt/Tarn \xc3\xa9/Tarn2260ZAR", "--sweep=127.0.0.1" }, nullptr },
        { { "Tarn2260ZAR", "--sweep", "127.0.0.1\xc1\x81\xc1\x81" }, "argument 2 is not UTF-8 text" },
        { { "Tarn2260ZAR\xe9" }, "the program's name is not UTF-8 text" },
        { { "tarn-ctl", "store", "save", "B\xc3\xbchne \xf0\x9f\x8e\xa4.xml" }, nullptr },
        // A lone UTF-16 surrogate from a Windows command line, written as its three bytes.
        { { "tarn-ctl", "store", "save", "\xed\xa0\x80.xml" }, "argument 3 is not UTF-8 text" },
    };

    for (const auto& c : cases)
    {
        const auto [arguments, error] = CommandLine::argumentTexts (c.argv);

        if (c.errorMentions == nullptr)
        {
            EXPECT_TRUE (error.isEmpty()) << error;
            // One text is expected per argument after the name, each equal to the framework's
            // conversion of the same bytes.
            ASSERT_EQ (arguments.size(), (int) c.argv.size() - 1);

            for (int i = 0; i < arguments.size(); ++i)
                EXPECT_EQ (arguments[i], juce::String::fromUTF8 (c.argv[(size_t) i + 1].c_str()));
        }
        else
        {
            EXPECT_TRUE (error.contains (c.errorMentions)) << error;
            // On an error no argument text is returned at all, not even those before the bad one.
            EXPECT_TRUE (arguments.isEmpty());
        }
    }
}
