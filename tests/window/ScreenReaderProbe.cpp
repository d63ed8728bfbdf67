// Reads a running program's window as a screen reader does on Windows, and prints each element's
// control type, name and value, indented by depth. First through the UI Automation client's COM
// interface (IUIAutomation::ElementFromHandle on the top-level window whose title is given, then the
// control view's tree walker); where that class cannot be made (Wine 8 does not register it), through
// the node functions of uiautomationcore.dll (UiaNodeFromHandle, UiaGetPropertyValue, UiaNavigate).
// Each line is flushed as it is printed, so a caller that stops a walk that hangs sees how far it came.
// Exit status: 0 when the window's element was read, 1 when neither way could read it (the step and
// its HRESULT are printed), 2 for bad arguments or no such window.
//   screen-reader-probe TITLE [MAX_ELEMENTS]

#include <windows.h>
#include <oleauto.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    // MinGW-w64's headers name the UI Automation client's properties but not its interfaces: these are
    // the leading parts of their tables, in the system's order, as far as the probe calls into them.
    struct AutomationElement : IUnknown
    {
        virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
        virtual HRESULT STDMETHODCALLTYPE GetRuntimeId (SAFEARRAY**) = 0;
        virtual HRESULT STDMETHODCALLTYPE FindFirst() = 0;
        virtual HRESULT STDMETHODCALLTYPE FindAll() = 0;
        virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache() = 0;
        virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache() = 0;
        virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache() = 0;
        virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue (PROPERTYID, VARIANT*) = 0;
    };

    struct AutomationTreeWalker : IUnknown
    {
        virtual HRESULT STDMETHODCALLTYPE GetParentElement (AutomationElement*, AutomationElement**) = 0;
        virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement (AutomationElement*, AutomationElement**) = 0;
        virtual HRESULT STDMETHODCALLTYPE GetLastChildElement (AutomationElement*, AutomationElement**) = 0;
        virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement (AutomationElement*, AutomationElement**) = 0;
    };

    struct Automation : IUnknown
    {
        virtual HRESULT STDMETHODCALLTYPE CompareElements() = 0;
        virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds() = 0;
        virtual HRESULT STDMETHODCALLTYPE GetRootElement (AutomationElement**) = 0;
        virtual HRESULT STDMETHODCALLTYPE ElementFromHandle (HWND, AutomationElement**) = 0;
        virtual HRESULT STDMETHODCALLTYPE ElementFromPoint() = 0;
        virtual HRESULT STDMETHODCALLTYPE GetFocusedElement (AutomationElement**) = 0;
        virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache() = 0;
        virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache() = 0;
        virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache() = 0;
        virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache() = 0;
        virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker() = 0;
        virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker (AutomationTreeWalker**) = 0;
    };

    constexpr CLSID automationClass { 0xff48dba4, 0x60ef, 0x4201, { 0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e } };
    constexpr IID automationInterface { 0x30cbe57d, 0xd9d0, 0x452a, { 0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee } };

    int failed (const char* step, HRESULT result)
    {
        std::printf ("UI Automation: %s failed, HRESULT 0x%08lx\n", step, (unsigned long) result);
        std::fflush (stdout);
        return 1;
    }

    std::string utf8 (const wchar_t* text, int length)
    {
        const auto size = WideCharToMultiByte (CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
        std::string result ((size_t) size, '\0');
        WideCharToMultiByte (CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
        return result;
    }

    // A property's value as text: strings as they are, numbers printed, "-" for none or another type,
    // "(failed 0x...)" when reading it failed. Clears the value.
    std::string text (HRESULT result, VARIANT& value)
    {
        std::string shown = "-";
        if (FAILED (result))
        {
            char code[32];
            std::snprintf (code, sizeof (code), "(failed 0x%08lx)", (unsigned long) result);
            shown = code;
        }
        else if (value.vt == VT_BSTR && value.bstrVal != nullptr)
            shown = utf8 (value.bstrVal, (int) SysStringLen (value.bstrVal));
        else if (value.vt == VT_I4)
            shown = std::to_string (value.lVal);
        else if (value.vt == VT_R8)
            shown = std::to_string (value.dblVal);
        VariantClear (&value);
        return shown;
    }

    // An element reached through the COM interface's control view.
    struct ComElement
    {
        AutomationTreeWalker* walker;
        AutomationElement* element;

        explicit operator bool() const { return element != nullptr; }

        std::string property (PROPERTYID id) const
        {
            VARIANT value;
            VariantInit (&value);
            const auto result = element->GetCurrentPropertyValue (id, &value);
            return text (result, value);
        }

        ComElement firstChild() const { return step (&AutomationTreeWalker::GetFirstChildElement); }
        ComElement nextSibling() const { return step (&AutomationTreeWalker::GetNextSiblingElement); }
        void release() { element->Release(); }

    private:
        ComElement step (HRESULT (STDMETHODCALLTYPE AutomationTreeWalker::*move) (AutomationElement*, AutomationElement**)) const
        {
            AutomationElement* next = nullptr;
            if (const auto result = (walker->*move) (element, &next); FAILED (result))
                failed ("the tree walker's step", result);
            return { walker, next };
        }
    };

    // An element reached through the node functions, which MinGW-w64's headers do not declare: their
    // types as the system defines them, and the functions looked up in uiautomationcore.dll.
    DECLARE_HANDLE (UiaNode);
    struct UiaConditionTrue { int type = 0; };   // ConditionType_True
    struct UiaCacheRequestElement
    {
        UiaConditionTrue* viewCondition;
        int scope = 1;   // TreeScope_Element
        PROPERTYID* properties = nullptr;
        int propertyCount = 0;
        PATTERNID* patterns = nullptr;
        int patternCount = 0;
        int mode = 1;    // AutomationElementMode_Full
    };

    struct NodeFunctions
    {
        HRESULT (WINAPI* fromHandle) (HWND, UiaNode*);
        HRESULT (WINAPI* getPropertyValue) (UiaNode, PROPERTYID, VARIANT*);
        HRESULT (WINAPI* navigate) (UiaNode, NavigateDirection, UiaConditionTrue*, UiaCacheRequestElement*,
                                    SAFEARRAY**, BSTR*);
        HRESULT (WINAPI* nodeFromVariant) (VARIANT*, UiaNode*);
        BOOL (WINAPI* release) (UiaNode);

        template <typename Function>
        static bool find (HMODULE library, const char* name, Function& function)
        {
            function = reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (library, name)));
            if (function == nullptr)
                std::printf ("UI Automation: uiautomationcore.dll has no %s\n", name);
            return function != nullptr;
        }

        bool load()
        {
            const auto library = LoadLibraryA ("uiautomationcore.dll");
            return library != nullptr && find (library, "UiaNodeFromHandle", fromHandle)
                && find (library, "UiaGetPropertyValue", getPropertyValue) && find (library, "UiaNavigate", navigate)
                && find (library, "UiaHUiaNodeFromVariant", nodeFromVariant) && find (library, "UiaNodeRelease", release);
        }
    };

    NodeFunctions nodes {};

    struct NodeElement
    {
        UiaNode node;

        explicit operator bool() const { return node != nullptr; }

        std::string property (PROPERTYID id) const
        {
            VARIANT value;
            VariantInit (&value);
            const auto result = nodes.getPropertyValue (node, id, &value);
            return text (result, value);
        }

        NodeElement firstChild() const { return step (NavigateDirection_FirstChild); }
        NodeElement nextSibling() const { return step (NavigateDirection_NextSibling); }
        void release() { nodes.release (node); }

    private:
        // The node in the first row of what UiaNavigate returns.
        NodeElement step (NavigateDirection direction) const
        {
            UiaConditionTrue always;
            UiaCacheRequestElement request { &always };
            SAFEARRAY* found = nullptr;
            BSTR structure = nullptr;
            if (const auto result = nodes.navigate (node, direction, &always, &request, &found, &structure); FAILED (result))
            {
                failed ("UiaNavigate", result);
                return { nullptr };
            }
            SysFreeString (structure);
            UiaNode next = nullptr;
            if (found != nullptr)
            {
                LONG first[2] = { 0, 0 };
                VARIANT value;
                VariantInit (&value);
                if (SUCCEEDED (SafeArrayGetElement (found, first, &value)))
                    nodes.nodeFromVariant (&value, &next);
                VariantClear (&value);
                SafeArrayDestroy (found);
            }
            return { next };
        }
    };

    // Depth first, until `budget` elements have been printed.
    template <typename Element>
    void walk (Element element, int depth, int& budget)
    {
        std::printf ("%*s%s (%s) name=\"%s\" value=\"%s\" range=%s\n", depth * 2, "",
                     element.property (UIA_LocalizedControlTypePropertyId).c_str(),
                     element.property (UIA_ControlTypePropertyId).c_str(),
                     element.property (UIA_NamePropertyId).c_str(),
                     element.property (UIA_ValueValuePropertyId).c_str(),
                     element.property (UIA_RangeValueValuePropertyId).c_str());
        std::fflush (stdout);
        auto child = element.firstChild();
        while (child && --budget > 0)
        {
            walk (child, depth + 1, budget);
            auto next = child.nextSibling();
            child.release();
            child = next;
        }
        if (child)
            child.release();
    }

    int readThroughInterface (HWND window, Automation& automation, int budget)
    {
        AutomationElement* root = nullptr;
        if (const auto result = automation.ElementFromHandle (window, &root); FAILED (result) || root == nullptr)
            return failed ("ElementFromHandle", result);
        AutomationTreeWalker* walker = nullptr;
        if (const auto result = automation.get_ControlViewWalker (&walker); FAILED (result) || walker == nullptr)
            return failed ("get_ControlViewWalker", result);
        walk (ComElement { walker, root }, 0, budget);
        walker->Release();
        root->Release();
        return 0;
    }

    int readThroughNodes (HWND window, int budget)
    {
        if (! nodes.load())
            return 1;
        UiaNode root = nullptr;
        if (const auto result = nodes.fromHandle (window, &root); FAILED (result) || root == nullptr)
            return failed ("UiaNodeFromHandle", result);
        walk (NodeElement { root }, 0, budget);
        nodes.release (root);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::printf ("usage: screen-reader-probe TITLE [MAX_ELEMENTS]\n");
        return 2;
    }
    const int budget = argc > 2 ? std::atoi (argv[2]) : 500;
    const auto window = FindWindowA (nullptr, argv[1]);
    if (window == nullptr)
    {
        std::printf ("no top-level window titled \"%s\"\n", argv[1]);
        return 2;
    }

    CoInitializeEx (nullptr, COINIT_MULTITHREADED);
    Automation* automation = nullptr;
    int status = 0;
    if (const auto result = CoCreateInstance (automationClass, nullptr, CLSCTX_INPROC_SERVER, automationInterface,
                                              reinterpret_cast<void**> (&automation));
        SUCCEEDED (result))
    {
        std::printf ("through IUIAutomation:\n");
        status = readThroughInterface (window, *automation, budget);
        automation->Release();
    }
    else
    {
        failed ("CoCreateInstance(CUIAutomation)", result);
        std::printf ("through the node functions:\n");
        status = readThroughNodes (window, budget);
    }
    CoUninitialize();
    return status;
}
