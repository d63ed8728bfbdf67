#include "automation/OscOptions.h"

#include <gtest/gtest.h>

TEST (OscOptions, CommandLine)
{
    struct Case { juce::StringArray arguments; juce::String address; int port; juce::String mention; juce::StringArray left; };

    const Case cases[] = {
        { {}, "127.0.0.1", 0, "", {} },
        { { "--osc", "9000" }, "127.0.0.1", 9000, "", {} },
        { { "--sweep", "127.0.0.1", "--osc=0.0.0.0:8000" }, "0.0.0.0", 8000, "", { "--sweep", "127.0.0.1" } },
        { { "--osc", "198.18.0.1:9000", "--osc-allow", "198.18.5.0/24,10.0.0.7" }, "198.18.0.1", 9000, "", {} },
        { { "--osc" }, "", 0, "a port must follow", {} },
        { { "--osc", "70000" }, "", 0, "\"70000\" is not a port number", {} },
        { { "--osc", "host:9000" }, "", 0, "\"host\" is not an IPv4 address", {} },
        { { "--osc", "1", "--osc", "2" }, "", 0, "given more than once", {} },
        { { "--osc-allow", "10.0.0.0/8" }, "", 0, "needs --osc", {} },
        { { "--osc", "9000", "--osc-allow", "10.0.0.0/33" }, "", 0, "\"10.0.0.0/33\" is not an IPv4 network", {} },
        { { "--osc", "9000", "--osc-allow", "10.0.0.0/" }, "", 0, "is not an IPv4 network", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        auto arguments = c.arguments;
        const auto parsed = OscOptions::fromArguments (arguments);

        if (c.mention.isNotEmpty())
        {
            EXPECT_TRUE (parsed.error.contains (c.mention)) << parsed.error;
            continue;
        }

        EXPECT_EQ (parsed.error, "");
        EXPECT_EQ (parsed.options.address, c.address);
        EXPECT_EQ (parsed.options.port, c.port);
        EXPECT_EQ (arguments, c.left);
    }
}

TEST (OscOptions, LoopbackAndTheAllowedNetworksAreServed)
{
    const auto options = OscOptions::fromTexts ("198.18.0.1:9000", "198.18.5.0/24,10.1.2.3,0.0.0.0/0").options;
    const auto narrow = OscOptions::fromTexts ("198.18.0.1:9000", "198.18.5.0/24,10.1.2.3").options;

    for (const auto* sender : { "127.0.0.1", "127.255.0.9", "198.18.5.0", "198.18.5.255", "10.1.2.3" })
        EXPECT_TRUE (narrow.allows (sender)) << sender;

    for (const auto* sender : { "198.18.6.1", "10.1.2.4", "128.0.0.1", "::1", "" })
        EXPECT_FALSE (narrow.allows (sender)) << sender;

    EXPECT_TRUE (options.allows ("8.8.8.8"));
}
