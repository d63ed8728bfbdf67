#include "platform/Platform.h"

#if JUCE_LINUX || JUCE_BSD
 #include <pthread.h>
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
#else
    void nameCurrentThread (const juce::String& name)
    {
        juce::Thread::setCurrentThreadName (name);
    }

    juce::String currentThreadName()
    {
        return {};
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
}
