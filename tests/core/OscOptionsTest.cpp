#include "automation/OscOptions.h"

#include <gtest/gtest.h>

TEST (OscOptions, LoopbackAndTheAllowedNetworksAreServed)
{
    const auto options = OscOptions::fromTexts ("198.18.0.1:9000", "198.18.5.0/24,10.1.2.3,0.0.0.0/0").options;
    const auto narrow = OscOptions::fromTexts ("198.18.0.1:9000", "198.18.5.0/24,10.1.2.3").options;

    for (const auto* sender : { "127.0.0.1", "127.255.0.9", "198.18.5.0", "198.18.5.255", "10.1.2.3" })
        EXPECT_TRUE (narrow.allows (sender)) << sender;

    // Addresses just outside each entry, IPv6 loopback and an empty text are refused.
    for (const auto* sender : { "198.18.6.1", "10.1.2.4", "128.0.0.1", "::1", "" })
        EXPECT_FALSE (narrow.allows (sender)) << sender;

    EXPECT_TRUE (options.allows ("8.8.8.8"));
}
