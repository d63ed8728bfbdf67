#include "platform/Platform.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cstdio>
#endif

#if JUCE_LINUX || JUCE_BSD
 #include <pthread.h>
#else
 #include <boost/asio/io_context.hpp>
 #include <boost/asio/ip/host_name.hpp>
 #include <boost/asio/ip/tcp.hpp>
#endif

#if ! JUCE_WINDOWS
 #include <csignal>
#endif

namespace Platform
{
    juce::File dataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarn")
            .getChildFile ("Tarn2260ZARapp");
    }

    juce::File secondDataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarn2260ZARapp");
    }

    bool moveFileOver (const juce::File& source, const juce::File& target)
    {
       #if JUCE_WINDOWS
        return MoveFileExW (source.getFullPathName().toWideCharPointer(),
                            target.getFullPathName().toWideCharPointer(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
       #else
        return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
       #endif
    }

#if JUCE_LINUX || JUCE_BSD
    // pthread names hold 15 bytes plus the terminator; cut on a character boundary.
    static juce::String cutToThreadNameLimit (const juce::String& name)
    {
        constexpr size_t limit = 15;
        auto cut = name;

        while (cut.getNumBytesAsUTF8() > limit)
            cut = cut.dropLastCharacters (1);

        return cut;
    }

    void nameCurrentThread (const juce::String& name)
    {
        pthread_setname_np (pthread_self(), cutToThreadNameLimit (name).toRawUTF8());
    }

    juce::String currentThreadName()
    {
        char buffer[64] = {};
        if (pthread_getname_np (pthread_self(), buffer, sizeof (buffer)) != 0)
            return {};
        return juce::String::fromUTF8 (buffer);
    }

    std::vector<juce::String> hostAddresses()
    {
        // The framework walks getifaddrs() here, one entry per distinct address.
        std::vector<juce::String> texts;

        for (const auto& address : juce::IPAddress::getAllAddresses (true))
            texts.push_back (address.toString());

        return texts;
    }
#else
    void nameCurrentThread (const juce::String& name)
    {
        juce::Thread::setCurrentThreadName (name);
    }

    juce::String currentThreadName()
    {
        return {};
    }

    std::vector<juce::String> hostAddresses()
    {
        std::vector<juce::String> texts;

        try
        {
            boost::asio::io_context context;
            boost::asio::ip::tcp::resolver resolver (context);

            for (const auto& entry : resolver.resolve (boost::asio::ip::host_name(), ""))
                texts.push_back (entry.endpoint().address().to_string());
        }
        catch (const std::exception&)
        {
            // No host name or no resolution: nothing is listed.
        }

        return texts;
    }
#endif

#if JUCE_WINDOWS
    void ignoreBrokenPipeSignal()
    {
    }
#else
    void ignoreBrokenPipeSignal()
    {
        std::signal (SIGPIPE, SIG_IGN);
    }
#endif

    juce::File consoleControlProgram()
    {
       #if JUCE_WINDOWS
        return juce::File ("C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe");
       #elif JUCE_MAC
        return juce::File ("/Applications/Tarn 5190.app");
       #else
        return juce::File ("/opt/tarn/tarn-5190/bin/tarn-5190");
       #endif
    }

    bool startConsoleControlProgram (const juce::File& program)
    {
       #if JUCE_MAC
        // An application bundle is a folder; the system's launcher starts it.
        const bool installed = program.isDirectory() && program.getChildFile ("Contents/MacOS").isDirectory();
       #else
        const bool installed = program.existsAsFile();
       #endif
        return installed && program.startAsProcess();
    }
}
