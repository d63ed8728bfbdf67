#include "ui/widgets/TextField.h"

#include "ui/widgets/Accessibility.h"

namespace
{
    class TextFieldAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit TextFieldAccessibility (TextField& fieldToWrap)
            : juce::AccessibilityHandler (fieldToWrap, juce::AccessibilityRole::editableText,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&fieldToWrap] { fieldToWrap.showEditor(); }),
                                          Interfaces { std::make_unique<Accessibility::ReadOnlyValue> ([&fieldToWrap] {
                                              return fieldToWrap.getText();
                                          }) }),
              field (fieldToWrap)
        {
        }

        // While the field is edited its text editor takes the screen reader's focus.
        juce::AccessibleState getCurrentState() const override
        {
            return field.isBeingEdited() ? juce::AccessibleState() : juce::AccessibilityHandler::getCurrentState();
        }

    private:
        TextField& field;
    };

    class ParentOrder : public juce::ComponentTraverser
    {
    public:
        ParentOrder (TextField& fieldToUse, std::unique_ptr<juce::ComponentTraverser> parentOrder)
            : field (fieldToUse), order (std::move (parentOrder))
        {
        }

        juce::Component* getDefaultComponent (juce::Component* parent) override { return order->getDefaultComponent (parent); }
        juce::Component* getNextComponent (juce::Component* current) override { return order->getNextComponent (standIn (current)); }
        juce::Component* getPreviousComponent (juce::Component* current) override { return order->getPreviousComponent (standIn (current)); }
        std::vector<juce::Component*> getAllComponents (juce::Component* parent) override { return order->getAllComponents (parent); }

    private:
        juce::Component* standIn (juce::Component* current) const
        {
            return current != nullptr && current == field.getCurrentTextEditor() ? &field : current;
        }

        TextField& field;
        const std::unique_ptr<juce::ComponentTraverser> order;
    };
}

std::unique_ptr<juce::AccessibilityHandler> TextField::createAccessibilityHandler()
{
    return std::make_unique<TextFieldAccessibility> (*this);
}

std::unique_ptr<juce::ComponentTraverser> TextField::createKeyboardFocusTraverser()
{
    // The framework's editable label is a focus container of its own that goes by position; this one
    // keeps to its parent's order, with its text editor standing for the field itself.
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return juce::Label::createKeyboardFocusTraverser();

    return std::make_unique<ParentOrder> (*this, parent->createKeyboardFocusTraverser());
}

void TextField::editorShown (juce::TextEditor* editor)
{
    editor->setTitle (getTitle());
    juce::Label::editorShown (editor);
}

void TextField::editorAboutToBeHidden (juce::TextEditor* editor)
{
    // Editing that ends in the field itself (Return, Escape) leaves the focus on the field; the editor
    // is about to go and would take the focus with it. Editing that ends because the user went
    // elsewhere leaves the focus to where the user went.
    if (! userWentElsewhere && editor->hasKeyboardFocus (true))
        grabKeyboardFocus();

    juce::Label::editorAboutToBeHidden (editor);
}

void TextField::inputAttemptWhenModal()
{
    const juce::ScopedValueSetter<bool> elsewhere (userWentElsewhere, true);
    juce::Label::inputAttemptWhenModal();
}
