/*
 * Finds pictures by file name among the resources embedded in BinaryData and pairs each 1x file
 * with its @2x file into a ScalableImage. From these it builds the button face sets, the knob
 * layers and the single pictures the widgets ask for. Each call searches the resource list again,
 * while the image cache keeps the decoded data that repeated calls share.
 */
#include "ui/widgets/Pictures.h"

#include <BinaryData.h>

namespace Pictures
{
    namespace
    {
        // The embedded file of that name, decoded once by the image cache; an invalid image when no
        // such file is embedded.
        juce::Image embedded (const juce::String& fileName)
        {
            // This is a linear search, and the names compare case-sensitively, so a name must
            // match the embedded file's spelling exactly.
            for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            {
                if (fileName == BinaryData::originalFilenames[i])
                {
                    int size = 0;
                    const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
                    return juce::ImageCache::getFromMemory (data, size);
                }
            }

            return {};
        }

        ScalableImage picture (const juce::String& name)
        {
            return { embedded (name + ".png"), embedded (name + "@2x.png") };
        }

        struct FacePictures
        {
            ScalableImage up, down;
        };

        FacePictures faceOf (const juce::String& name)
        {
            // "Button_red" becomes Button_red_up and Button_red_down, each in both forms.
            return { picture (name + "_up"), picture (name + "_down") };
        }
    }

    Faces faces (FaceSet set)
    {
        // The grey set is loaded on every call, coloured or not, because it supplies the off
        // faces.
        const auto grey = faceOf ("Button_grey");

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
            case FaceSet::red:       return lit (faceOf ("Button_red"));
            case FaceSet::green:     return lit (faceOf ("Button_green"));
            case FaceSet::yellow:    return lit (faceOf ("Button_yellow"));
            case FaceSet::blue:      return lit (faceOf ("Button_blue"));
            case FaceSet::power:     return unlit (faceOf ("Button_PowerOn"));
            case FaceSet::headphone: return unlit (faceOf ("HP"));
            // Every set is listed with no default; grey, and any value outside the enum, reach the
            // return below.
            case FaceSet::grey:      break;
        }

        return unlit (grey);
    }

    KnobLayers knobLayers()
    {
        // The four pictures fill the struct's members in declaration order (base, cap, pointer,
        // pointerShadow), which is not the drawing order; the cap comes from Trad_Main.
        return { picture ("Trad_Base"), picture ("Trad_Main"), picture ("Trad_Pointer"), picture ("Trad_shadow") };
    }

    ScalableImage ledRed()          { return picture ("Button_LED_red"); }
    ScalableImage ledGreen()        { return picture ("Button_LED_green"); }
    ScalableImage ledYellow()       { return picture ("Button_LED_yellow"); }
    ScalableImage ledBlue()         { return picture ("Button_LED_blue"); }
    ScalableImage ledOff()          { return picture ("Button_LED_off"); }
    ScalableImage linkConnected()   { return picture ("Link_connected"); }
    ScalableImage linkConnecting()  { return picture ("Link_connecting"); }
    ScalableImage linkUnreachable() { return picture ("Link_unreachable"); }
    ScalableImage xlrRedCable()     { return picture ("XLRred"); }
    ScalableImage xlrGreenCable()   { return picture ("XLR"); }
    ScalableImage jack()            { return picture ("Jack"); }
    ScalableImage disconnected()    { return picture ("Disconnect"); }
    ScalableImage glyphSheet()      { return picture ("ZARfont"); }
    ScalableImage frontPanel()      { return picture ("ZAR"); }
    ScalableImage applicationIcon() { return picture ("TarnIcon"); }
}
