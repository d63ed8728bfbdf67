#include "platform/Platform.h"

#if JUCE_LINUX || JUCE_BSD
 #include <pthread.h>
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
