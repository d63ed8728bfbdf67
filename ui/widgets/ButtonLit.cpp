#include "ui/widgets/ButtonLit.h"

ButtonLit::ButtonLit (int tagToUse, int parameter, const juce::String& name,
                      ScalableImage onUpFace, ScalableImage offUpFace, ScalableImage onDownFace, ScalableImage offDownFace)
    : juce::Button (name),
      unbound (parameter == -1),
      tag (tagToUse), parameterIndex (parameter),
      onUp (std::move (onUpFace)), offUp (std::move (offUpFace)),
      onDown (std::move (onDownFace)), offDown (std::move (offDownFace))
{
    setBufferedToImage (true);
}

ButtonLit::ButtonLit (int tagToUse, int parameter, const juce::String& name, const Pictures::Faces& faces)
    : ButtonLit (tagToUse, parameter, name, faces.onUp, faces.offUp, faces.onDown, faces.offDown)
{
}

void ButtonLit::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto on = getToggleState();
    const auto& face = on ? (down ? onDown : onUp)
                          : (down ? offDown : offUp);

    face.drawAt (g, 0, 0);
}
