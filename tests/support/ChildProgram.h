#pragma once

// A program started by a test with its standard output and error joined into one pipe, read with a
// time-out. The process and its pipe are one class per system (ChildProcess); the waits are shared.
// Members:
//   bool start (const juce::StringArray& arguments, juce::String& failure)
//       Starts arguments[0] with the rest as its arguments; false, with the reason, when it cannot.
//   bool readOutput (juce::String& output, int timeoutMs)
//       Appends what arrives within the time-out; false when nothing did or the output has ended.
//   bool isRunning() const
//       Whether the program has been started and has not ended yet.
//   int stop (juce::String& output)
//       Ends the program if it still runs, appends the rest of its output, and returns its exit status:
//       0 for a clean stop. Gives the last status again when called once more.
//   int waitForEnd (juce::String& output)
//       For a program that ends by itself: waits for its end (a generous deadline), appends all of its
//       output, and returns its exit status; -1, after stop(), when it still ran at the deadline. Gives
//       the last status again when called once more.
//   ProcessId processId() const
//       The program's process id while it runs (-1 on POSIX, 0 on Windows when it does not).

#include "support/Waits.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include "support/ChildProgramWindows.h"
#else
 #include "support/ChildProgramPosix.h"
#endif

namespace testsupport
{
    // What both systems share: the waits for the program's end, on top of the system's ChildProcess.
    class ChildProgram : public ChildProcess
    {
    public:
        ChildProgram() = default;

        ~ChildProgram()
        {
            juce::String ignored;
            stop (ignored);
        }

        int stop (juce::String& output)
        {
            if (! started())
                return exitStatus;

            askToStop();

            if (! endsWithin (output))
                forceStop();

            return finish (output);
        }

        int waitForEnd (juce::String& output)
        {
            if (! started())
                return exitStatus;

            if (! endsWithin (output))
            {
                stop (output);
                return -1;
            }

            return finish (output);
        }

    private:
        // Reads the output while the program runs; whether it ended by the (generous) deadline.
        bool endsWithin (juce::String& output)
        {
            return waitUntil ([&] {
                while (readOutput (output, 0))
                {
                }
                return reapIfEnded();
            });
        }
    };
}
