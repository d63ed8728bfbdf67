#include "ui/widgets/ButtonLit.h"

ButtonLit::ButtonLit (RackModel& modelToUse, int tagToUse, int parameter, const juce::String& name,
                      juce::Image onUpFace, juce::Image offUpFace, juce::Image onDownFace, juce::Image offDownFace)
    : juce::Button (name),
      unbound (parameter == -1),
      model (modelToUse), tag (tagToUse), parameterIndex (parameter),
      onUp (std::move (onUpFace)), offUp (std::move (offUpFace)),
      onDown (std::move (onDownFace)), offDown (std::move (offDownFace))
{
    setBufferedToImage (true);
}

ButtonLit::ButtonLit (RackModel& modelToUse, int tagToUse, int parameter, const juce::String& name,
                      const Pictures::Faces& faces)
    : ButtonLit (modelToUse, tagToUse, parameter, name, faces.onUp, faces.offUp, faces.onDown, faces.offDown)
{
}

void ButtonLit::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto on = getToggleState();
    const auto& face = on ? (down ? onDown : onUp)
                          : (down ? offDown : offUp);

    if (face.isValid())
        g.drawImageAt (face, 0, 0);
}
