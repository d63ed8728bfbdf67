// Reads a running program's window as a screen reader does on Windows: through the UI Automation
// client (IUIAutomation::ElementFromHandle on the top-level window whose title is given, then the
// control view's tree walker), and prints each element's control type, name and value, indented by
// depth. Exit status: 0 when the window's element was read, 1 when UI Automation failed (the step
// and its HRESULT are printed), 2 for bad arguments or no such window.
//   screen-reader-probe TITLE [MAX_ELEMENTS]

#include <windows.h>
#include <oleauto.h>
#include <uiautomationclient.h>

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

    std::string utf8 (const wchar_t* text, int length)
    {
        const auto size = WideCharToMultiByte (CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
        std::string result ((size_t) size, '\0');
        WideCharToMultiByte (CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
        return result;
    }

    // A property as text: strings as they are, numbers printed, "-" when the element has none.
    std::string property (AutomationElement& element, PROPERTYID id)
    {
        VARIANT value;
        VariantInit (&value);
        std::string text = "-";
        if (SUCCEEDED (element.GetCurrentPropertyValue (id, &value)))
        {
            if (value.vt == VT_BSTR && value.bstrVal != nullptr)
                text = utf8 (value.bstrVal, (int) SysStringLen (value.bstrVal));
            else if (value.vt == VT_I4)
                text = std::to_string (value.lVal);
            else if (value.vt == VT_R8)
                text = std::to_string (value.dblVal);
        }
        VariantClear (&value);
        return text;
    }

    void printElement (AutomationElement& element, int depth)
    {
        std::printf ("%*s%s (%s) name=\"%s\" value=\"%s\" range=%s\n", depth * 2, "",
                     property (element, UIA_LocalizedControlTypePropertyId).c_str(),
                     property (element, UIA_ControlTypePropertyId).c_str(),
                     property (element, UIA_NamePropertyId).c_str(),
                     property (element, UIA_ValueValuePropertyId).c_str(),
                     property (element, UIA_RangeValueValuePropertyId).c_str());
    }

    // Depth first through the control view, until `budget` elements have been printed.
    void walk (AutomationTreeWalker& walker, AutomationElement& element, int depth, int& budget)
    {
        printElement (element, depth);
        AutomationElement* child = nullptr;
        if (FAILED (walker.GetFirstChildElement (&element, &child)))
            std::printf ("%*s(GetFirstChildElement failed)\n", depth * 2 + 2, "");
        while (child != nullptr && --budget > 0)
        {
            walk (walker, *child, depth + 1, budget);
            AutomationElement* next = nullptr;
            walker.GetNextSiblingElement (child, &next);
            child->Release();
            child = next;
        }
        if (child != nullptr)
            child->Release();
    }

    // Wine's prefix registers UI Automation's type library but not its classes: the class object is
    // then asked of the system's uiautomationcore.dll directly, as a registration would point to it.
    HRESULT createFromLibrary (Automation** automation)
    {
        using GetClassObject = HRESULT (STDAPICALLTYPE*) (REFCLSID, REFIID, void**);
        const auto library = LoadLibraryA ("uiautomationcore.dll");
        if (library == nullptr)
            return HRESULT_FROM_WIN32 (GetLastError());
        const auto getClassObject = reinterpret_cast<GetClassObject> (
            reinterpret_cast<void*> (GetProcAddress (library, "DllGetClassObject")));
        if (getClassObject == nullptr)
            return HRESULT_FROM_WIN32 (GetLastError());
        IClassFactory* factory = nullptr;
        auto result = getClassObject (automationClass, IID_IClassFactory, reinterpret_cast<void**> (&factory));
        if (FAILED (result))
            return result;
        result = factory->CreateInstance (nullptr, automationInterface, reinterpret_cast<void**> (automation));
        factory->Release();
        return result;
    }

    int failed (const char* step, HRESULT result)
    {
        std::printf ("UI Automation: %s failed, HRESULT 0x%08lx\n", step, (unsigned long) result);
        return 1;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::printf ("usage: screen-reader-probe TITLE [MAX_ELEMENTS]\n");
        return 2;
    }
    int budget = argc > 2 ? std::atoi (argv[2]) : 500;
    const auto window = FindWindowA (nullptr, argv[1]);
    if (window == nullptr)
    {
        std::printf ("no top-level window titled \"%s\"\n", argv[1]);
        return 2;
    }

    CoInitializeEx (nullptr, COINIT_MULTITHREADED);
    Automation* automation = nullptr;
    auto result = CoCreateInstance (automationClass, nullptr, CLSCTX_INPROC_SERVER, automationInterface,
                                    reinterpret_cast<void**> (&automation));
    if (result == REGDB_E_CLASSNOTREG)
    {
        std::printf ("UI Automation: CoCreateInstance(CUIAutomation): class not registered; "
                     "asking uiautomationcore.dll directly\n");
        result = createFromLibrary (&automation);
    }
    if (FAILED (result))
        return failed ("creating CUIAutomation", result);

    AutomationElement* root = nullptr;
    if (FAILED (result = automation->ElementFromHandle (window, &root)) || root == nullptr)
        return failed ("ElementFromHandle", result);

    AutomationTreeWalker* walker = nullptr;
    if (FAILED (result = automation->get_ControlViewWalker (&walker)) || walker == nullptr)
        return failed ("get_ControlViewWalker", result);

    walk (*walker, *root, 0, budget);
    std::fflush (stdout);
    walker->Release();
    root->Release();
    automation->Release();
    CoUninitialize();
    return 0;
}
