/*
 * Draws a four-face image button and gives it its own accessibility handler, whose role, actions
 * and checked state follow isToggleable. The handler reads the button's value from getValueText,
 * which prefers describeValue. Space or Return with Shift alone goes to onAlternatePress when one
 * is set; every other key goes to juce::Button.
 */
#include "ui/widgets/ButtonLit.h"

#include "ui/widgets/Accessibility.h"

namespace
{
    class ButtonLitAccessibility : public juce::AccessibilityHandler
    {
    public:
        // The role and actions are fixed when the handler is built. The value interface calls
        // getValueText at each request, so its wording is always current.
        explicit ButtonLitAccessibility (ButtonLit& buttonToWrap)
            : juce::AccessibilityHandler (buttonToWrap,
                                          buttonToWrap.isToggleable() ? juce::AccessibilityRole::toggleButton
                                                                      : juce::AccessibilityRole::button,
                                          actionsFor (buttonToWrap),
                                          Interfaces { std::make_unique<Accessibility::ReadOnlyValue> ([&buttonToWrap] {
                                              return buttonToWrap.getValueText();
                                          }) }),
              button (buttonToWrap)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = juce::AccessibilityHandler::getCurrentState();

            // Non-toggleable buttons report the framework's state unchanged. Toggleable ones are
            // checkable, and checked while the toggle state is on.
            if (! button.isToggleable())
                return state;

            state = state.withCheckable();
            return button.getToggleState() ? state.withChecked() : state;
        }

    private:
        // Pressing and toggling both click: what a click does is the owner's.
        static juce::AccessibilityActions actionsFor (ButtonLit& button)
        {
            // Both actions trigger a click, so a screen reader's press or toggle runs the same
            // path as a mouse click.
            const auto click = [&button] { button.triggerClick(); };
            auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, click);
            return button.isToggleable() ? actions.addAction (juce::AccessibilityActionType::toggle, click) : actions;
        }

        ButtonLit& button;
    };
}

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
    // On and held down shows onDown; off and up shows offUp. The highlighted argument is ignored,
    // so hovering changes nothing.
    const auto& face = on ? (down ? onDown : onUp)
                          : (down ? offDown : offUp);

    face.drawAt (g, 0, 0);
}

bool ButtonLit::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const bool pressKey = code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey;

    // The modifiers must be exactly Shift, so Ctrl+Shift+Return falls through to juce::Button. So
    // does Shift+Space when no onAlternatePress is set.
    if (pressKey && key.getModifiers() == juce::ModifierKeys (juce::ModifierKeys::shiftModifier) && onAlternatePress)
    {
        onAlternatePress();
        return true;
    }

    return juce::Button::keyPressed (key);
}

juce::String ButtonLit::getValueText() const
{
    if (describeValue)
        return describeValue();

    // Without describeValue, even a button that cannot toggle is read as "on" or "off".
    return getToggleState() ? "on" : "off";
}

std::unique_ptr<juce::AccessibilityHandler> ButtonLit::createAccessibilityHandler()
{
    return std::make_unique<ButtonLitAccessibility> (*this);
}
