#include "model/OutsideText.h"
#include "platform/Platform.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#if ! JUCE_WINDOWS
 #include <netinet/in.h>
 #include <netinet/tcp.h>
#endif

#include <set>
#include <thread>

namespace
{
    using boost::asio::ip::tcp;

    // Two ends of one TCP connection on loopback.
    struct LoopbackConnection
    {
        LoopbackConnection()
        {
            client.connect (acceptor.local_endpoint());
            acceptor.accept (server);
        }

        boost::asio::io_context io;
        tcp::acceptor acceptor { io, tcp::endpoint (boost::asio::ip::address_v4::loopback(), 0) };
        tcp::socket client { io };
        tcp::socket server { io };
    };

    // An int-valued socket option for Asio's get_option, read as the system stores it.
    template <int optionLevel, int optionName>
    struct IntegerOption
    {
        int value = 0;

        template <typename Protocol> int level (const Protocol&) const { return optionLevel; }
        template <typename Protocol> int name (const Protocol&) const { return optionName; }
        template <typename Protocol> int* data (const Protocol&) { return &value; }
        template <typename Protocol> const int* data (const Protocol&) const { return &value; }
        template <typename Protocol> std::size_t size (const Protocol&) const { return sizeof (value); }
        template <typename Protocol> void resize (const Protocol&, std::size_t) {}
    };

    template <int optionLevel, int optionName>
    int optionOf (tcp::socket& socket)
    {
        IntegerOption<optionLevel, optionName> option;
        boost::system::error_code error;
        socket.get_option (option, error);
        EXPECT_FALSE (error) << "option " << optionName << ": " << error.message();
        return option.value;
    }
}

TEST (Platform, DataFolderIsInTheUsersApplicationDataFolder)
{
   #if JUCE_WINDOWS
    const auto expected = juce::File (juce::SystemStats::getEnvironmentVariable ("APPDATA", {}))
                              .getChildFile ("Tarn\\Tarn2260ZARapp");
   #elif JUCE_MAC
    const auto expected = juce::File ("~/Library/Tarn/Tarn2260ZARapp");
   #else
    const auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", "~/.config");
    const auto expected = juce::File (config).getChildFile ("Tarn/Tarn2260ZARapp");
   #endif
    EXPECT_EQ (Platform::dataFolder().getFullPathName(), expected.getFullPathName());
}

TEST (Platform, HostAddressesAreListedOnceEach)
{
    const auto addresses = Platform::hostAddresses();
    const std::set<juce::String> distinct (addresses.begin(), addresses.end());
    EXPECT_EQ (distinct.size(), addresses.size());

   #if JUCE_WINDOWS
    // Only the IPv4 addresses the adapters carry: no loopback.
    for (const auto& text : addresses)
    {
        const juce::IPAddress address (text);
        EXPECT_FALSE (address.isIPv6) << text;
        EXPECT_EQ (address.toString(), text) << "not an IPv4 address";
        EXPECT_NE (address.address[0], 127) << text;
    }
   #endif
}

// Windows' command line arrives as UTF-16: pairs become one character, and a surrogate without its
// partner becomes bytes the text gate refuses, never a misread neighbour or a read past the end.
TEST (Platform, Utf16IsWrittenAsUtf8AndLoneSurrogatesAreRefusedByTheGate)
{
    struct Case { std::u16string_view text; std::string_view bytes; bool standard; };
    const Case cases[] = {
        { u"", "", true },
        { u"A", "A", true },
        { u"B\u00fchne \u20ac", "B\xc3\xbchne \xe2\x82\xac", true },
        { u"\xd83c\xdfa4", "\xf0\x9f\x8e\xa4", true },                     // U+1F3A4, a pair
        { u"a\xd83c", "a\xed\xa0\xbc", false },                         // high surrogate at the end
        { u"\xd83c\xd83c\xdfa4", "\xed\xa0\xbc\xf0\x9f\x8e\xa4", false },   // high, then a pair
        { u"\xdfa4", "\xed\xbe\xa4", false },                             // low surrogate alone
        { u"\xd83c" u"A", "\xed\xa0\xbc" "A", false },                     // high, then no low
    };

    for (const auto& c : cases)
    {
        const auto bytes = Platform::utf8OfUtf16 (c.text);
        EXPECT_EQ (bytes, c.bytes);
        EXPECT_EQ (OutsideText::isStandard (bytes), c.standard) << bytes;
    }
}

TEST (Platform, ThreadNamesAreCutToWhatTheSystemHolds)
{
    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        { "probe", "probe" },
       #if JUCE_WINDOWS
        { "NetworkDiscoveryContext", "NetworkDiscoveryContext" },
       #elif JUCE_LINUX
        { "NetworkDiscoveryContext", "NetworkDiscover" },
        { "12345678901234\xc3\xa9", "12345678901234" },   // never half a character
       #endif
    };

    for (const auto& c : cases)
    {
        juce::String name;
        std::thread ([&]
        {
            Platform::nameCurrentThread (juce::String::fromUTF8 (c.name));
            name = Platform::currentThreadName();
        }).join();

        EXPECT_EQ (name, juce::String::fromUTF8 (c.expected)) << c.name;
    }
}

TEST (Platform, AWriteToAConnectionWhosePeerHasGoneFails)
{
    ASSERT_TRUE (Platform::prepareSockets());

    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", listener.getBoundPort(), 5000));
    std::unique_ptr<juce::StreamingSocket> (listener.waitForNextConnection())->close();

    // The first writes may still be taken; one soon fails, and the process lives on to see it.
    const char bytes[256] = {};
    EXPECT_TRUE (waitUntil ([&] { return client.write (bytes, sizeof (bytes)) < 0; }));
}

TEST (Platform, PeerLivenessIsWatchedWithinTheGivenTime)
{
    for (const int seconds : { 2, 3, 10, 61 })
    {
        LoopbackConnection connection;
        const auto watch = Platform::watchPeerLiveness ((std::intptr_t) connection.client.native_handle(), seconds);

        EXPECT_TRUE (watch.keepaliveProbes) << seconds;
        boost::asio::socket_base::keep_alive keepAlive;
        connection.client.get_option (keepAlive);
        EXPECT_TRUE (keepAlive.value()) << seconds;

       #if JUCE_LINUX
        // The probes start after about half the time and all of them have gone unanswered within it.
        const int idle = optionOf<IPPROTO_TCP, TCP_KEEPIDLE> (connection.client);
        const int interval = optionOf<IPPROTO_TCP, TCP_KEEPINTVL> (connection.client);
        const int probes = optionOf<IPPROTO_TCP, TCP_KEEPCNT> (connection.client);
        EXPECT_EQ (idle, seconds / 2) << seconds;
        EXPECT_GE (probes, 1) << seconds;
        EXPECT_LE (idle + interval * probes, seconds) << seconds;
        EXPECT_GT (idle + interval * probes, seconds - probes) << seconds;

        EXPECT_TRUE (watch.sendTimeout) << seconds;
        EXPECT_EQ ((optionOf<IPPROTO_TCP, TCP_USER_TIMEOUT> (connection.client)), seconds * 1000) << seconds;
       #elif JUCE_WINDOWS
        // TCP_MAXRT (5 in ws2ipdef.h) where the system supports it; Wine does not.
        if (watch.sendTimeout)
        {
            EXPECT_EQ ((optionOf<IPPROTO_TCP, 5> (connection.client)), seconds) << seconds;
        }
       #endif
    }
}
