/*
 * Subclasses the window's native procedure so that the handler given to watch runs when
 * WM_ENDSESSION reports that the session really ends. The handler is moved to the heap and its
 * address travels as the subclass reference data. The procedure removes the subclass and frees the
 * handler on WM_NCDESTROY, the last message a window receives.
 */
#include "app/SessionEndWindows.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

namespace SessionEndWindows
{
    namespace
    {
        constexpr UINT_PTR subclassId = 0x7A52;

        LRESULT CALLBACK windowProcedure (HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR handler)
        {
            // wParam is FALSE when another program refused the end and the session goes on.
            if (message == WM_ENDSESSION && wParam != FALSE)
                (*reinterpret_cast<std::function<void()>*> (handler))();

            if (message == WM_NCDESTROY)
            {
                RemoveWindowSubclass (window, windowProcedure, subclassId);
                delete reinterpret_cast<std::function<void()>*> (handler);
            }

            return DefSubclassProc (window, message, wParam, lParam);
        }
    }

    void watch (juce::Component& window, std::function<void()> beforeSessionEnds)
    {
        auto* peer = window.getPeer();
        jassert (peer != nullptr);

        if (peer == nullptr)
            return;

        auto* handler = new std::function<void()> (std::move (beforeSessionEnds));

        // If the subclass cannot be installed, the procedure will never see WM_NCDESTROY, so the
        // handler is freed here instead.
        if (! SetWindowSubclass (static_cast<HWND> (peer->getNativeHandle()), windowProcedure, subclassId,
                                 reinterpret_cast<DWORD_PTR> (handler)))
            delete handler;
    }
}
