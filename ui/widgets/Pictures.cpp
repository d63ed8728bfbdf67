#include "ui/widgets/Pictures.h"

#include <BinaryData.h>

namespace Pictures
{
    namespace
    {
        juce::Image cached (const char* data, int size)
        {
            return juce::ImageCache::getFromMemory (data, size);
        }

        struct FacePictures
        {
            juce::Image up, down;
        };

        FacePictures faceOf (const char* up, int upSize, const char* down, int downSize)
        {
            return { cached (up, upSize), cached (down, downSize) };
        }
    }

    Faces faces (FaceSet set)
    {
        using namespace BinaryData;
        const auto grey = faceOf (Button_grey_up_png, Button_grey_up_pngSize,
                                  Button_grey_down_png, Button_grey_down_pngSize);

        // A coloured set is lit in its colour and grey when off.
        const auto lit = [&grey] (const FacePictures& colour)
        {
            return Faces { colour.up, colour.down, grey.up, grey.down };
        };

        // The power and headphone sets look the same whatever their toggle state.
        const auto unlit = [] (const FacePictures& face)
        {
            return Faces { face.up, face.down, face.up, face.down };
        };

        switch (set)
        {
            case FaceSet::red:
                return lit (faceOf (Button_red_up_png, Button_red_up_pngSize,
                                    Button_red_down_png, Button_red_down_pngSize));
            case FaceSet::green:
                return lit (faceOf (Button_green_up_png, Button_green_up_pngSize,
                                    Button_green_down_png, Button_green_down_pngSize));
            case FaceSet::yellow:
                return lit (faceOf (Button_yellow_up_png, Button_yellow_up_pngSize,
                                    Button_yellow_down_png, Button_yellow_down_pngSize));
            case FaceSet::blue:
                return lit (faceOf (Button_blue_up_png, Button_blue_up_pngSize,
                                    Button_blue_down_png, Button_blue_down_pngSize));
            case FaceSet::power:
                return unlit (faceOf (Button_PowerOn_up_png, Button_PowerOn_up_pngSize,
                                      Button_PowerOn_down_png, Button_PowerOn_down_pngSize));
            case FaceSet::headphone:
                return unlit (faceOf (HP_up_png, HP_up_pngSize, HP_down_png, HP_down_pngSize));
            case FaceSet::grey:
                break;
        }

        return unlit (grey);
    }

    KnobLayers knobLayers()
    {
        using namespace BinaryData;
        return { cached (Trad_Base_png, Trad_Base_pngSize),
                 cached (Trad_Main_png, Trad_Main_pngSize),
                 cached (Trad_Pointer_png, Trad_Pointer_pngSize),
                 cached (Trad_shadow_png, Trad_shadow_pngSize) };
    }

    juce::Image ledRed()        { return cached (BinaryData::Button_LED_red_png, BinaryData::Button_LED_red_pngSize); }
    juce::Image ledGreen()      { return cached (BinaryData::Button_LED_green_png, BinaryData::Button_LED_green_pngSize); }
    juce::Image ledYellow()     { return cached (BinaryData::Button_LED_yellow_png, BinaryData::Button_LED_yellow_pngSize); }
    juce::Image ledBlue()       { return cached (BinaryData::Button_LED_blue_png, BinaryData::Button_LED_blue_pngSize); }
    juce::Image ledOff()        { return cached (BinaryData::Button_LED_off_png, BinaryData::Button_LED_off_pngSize); }
    juce::Image linkConnected()   { return cached (BinaryData::Link_connected_png, BinaryData::Link_connected_pngSize); }
    juce::Image linkConnecting()  { return cached (BinaryData::Link_connecting_png, BinaryData::Link_connecting_pngSize); }
    juce::Image linkUnreachable() { return cached (BinaryData::Link_unreachable_png, BinaryData::Link_unreachable_pngSize); }
    juce::Image xlrRedCable()   { return cached (BinaryData::XLRred_png, BinaryData::XLRred_pngSize); }
    juce::Image xlrGreenCable() { return cached (BinaryData::XLR_png, BinaryData::XLR_pngSize); }
    juce::Image jack()          { return cached (BinaryData::Jack_png, BinaryData::Jack_pngSize); }
    juce::Image disconnected()  { return cached (BinaryData::Disconnect_png, BinaryData::Disconnect_pngSize); }
    juce::Image glyphSheet()    { return cached (BinaryData::ZARfont_png, BinaryData::ZARfont_pngSize); }
}
