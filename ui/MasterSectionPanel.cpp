/*
 * Builds the rack-wide controls from a fixed layout table and turns user input into model changes:
 * each button is handled by its parameter (an action request, a headphone-source step or a
 * toggle), a click on the routing matrix steps one two-bit lamp inside the packed routing value,
 * and a click on the lock lamp toggles the unit lock. The constructor fills buttons and
 * buttonSizes in table order, which resized relies on to place each button. refresh copies the
 * selected rack's values into the lamps and button states.
 */
#include "ui/MasterSectionPanel.h"

#include "model/ControlRules.h"

namespace
{
    // One row per button, in the same order as buttons: the parameter the button shows and acts
    // on, its face pictures and its top-left corner in panel coordinates.
    struct ButtonLayout
    {
        int parameter;
        Pictures::FaceSet faceSet;
        juce::Point<int> position;
    };

    // Buttons 2 and 3 share a place: the second rack action, red normally and yellow in ADAT mode.
    const ButtonLayout buttonLayout[MasterSectionPanel::buttonCount] = {
        { Param::power, Pictures::FaceSet::power, { 35, 8 } },
        { Param::rackMode1, Pictures::FaceSet::blue, { 23, 84 } },
        { Param::rackMode2, Pictures::FaceSet::red, { 54, 84 } },
        { Param::rackMode3, Pictures::FaceSet::yellow, { 54, 84 } },
        { Param::mono, Pictures::FaceSet::yellow, { 1, 118 } },
        { Param::headphoneSourceStep, Pictures::FaceSet::headphone, { 65, 162 } }
    };

    // Indices of the two buttons that share one place; refresh shows just one of them, chosen by
    // the ADAT value.
    constexpr int redActionButton = 2;
    constexpr int yellowActionButton = 3;

    // The routing matrix is clicked in cells of 18 x 17 pixels: two rows, three columns.
    constexpr int matrixCellWidth = 18;
    constexpr int matrixCellHeight = 17;

    // The lit picture comes first and the off picture second.
    juce::Array<ScalableImage> lampWithOff (ScalableImage lit)
    {
        return { lit, Pictures::ledOff() };
    }
}

MasterSectionPanel::MasterSectionPanel (RackModel* rackModel)
    : model (rackModel),
      sampleRateRow ({ Pictures::ledYellow(), Pictures::ledYellow(), Pictures::ledYellow(), Pictures::ledYellow(),
                       Pictures::ledYellow(), Pictures::ledYellow(), Pictures::ledOff() }, 17, LedMeter::Mode::oneLitPlace),
      syncLed (lampWithOff (Pictures::ledGreen()), 17, LedMeter::Mode::oneLitPlace),
      usbLed (lampWithOff (Pictures::ledBlue()), 17, LedMeter::Mode::oneLitPlace),
      danteLed (lampWithOff (Pictures::ledRed()), 17, LedMeter::Mode::oneLitPlace),
      adatLed (lampWithOff (Pictures::ledYellow()), 17, LedMeter::Mode::oneLitPlace),
      lockLed ({ Pictures::ledOff(), Pictures::ledYellow() }, 17, LedMeter::Mode::pictureOnBottomEdge),
      connectionLed ({ Pictures::ledOff(), Pictures::ledRed() }, 17, LedMeter::Mode::pictureOnBottomEdge),
      routingMatrix ({ Pictures::ledRed(), Pictures::ledGreen(), Pictures::ledYellow(), Pictures::ledOff() }, 16,
                     LedMeter::Mode::twoBitLamps)
{
    for (int i = 0; i < buttonCount; ++i)
    {
        const auto& layout = buttonLayout[i];
        const auto faces = Pictures::faces (layout.faceSet);
        auto* button = buttons.add (new ButtonLit (i, layout.parameter, " ", faces));
        // Kept per button because resized takes each button's size from its on-up face, not from
        // the layout table.
        buttonSizes.add ({ faces.onUp.getWidth(), faces.onUp.getHeight() });
        addAndMakeVisible (button);
        button->addListener (this);
        button->setTooltip (ParameterTable::displayNameOf (layout.parameter));
    }

    const std::pair<LedMeter*, juce::Rectangle<int>> meters[] = {
        { &sampleRateRow, { 2, 40, 100, 17 } },
        { &syncLed, { 2, 62, 50, 17 } },
        { &usbLed, { 19, 62, 50, 17 } },
        { &danteLed, { 36, 62, 50, 17 } },
        { &adatLed, { 53, 62, 50, 17 } },
        { &lockLed, { 70, 62, 25, 17 } },
        { &connectionLed, { 87, 62, 25, 17 } },
        { &routingMatrix, { 30, 118, 48, 35 } }
    };

    for (const auto& [meter, bounds] : meters)
    {
        addAndMakeVisible (meter);
        meter->setBounds (bounds);
    }

    // The panel receives these two lamps' mouse events, so mouseDown sees clicks on them with
    // eventComponent set to the lamp.
    lockLed.addMouseListener (this, false);
    routingMatrix.addMouseListener (this, false);

    describeControls();
}

MasterSectionPanel::~MasterSectionPanel() = default;

void MasterSectionPanel::resized()
{
    for (int i = 0; i < buttonCount; ++i)
    {
        const auto position = buttonLayout[i].position;
        buttons[i]->setBounds (position.x, position.y, buttonSizes[i].x, buttonSizes[i].y);
    }
}

void MasterSectionPanel::buttonClicked (juce::Button* clicked)
{
    if (! model->rackSelected())
        return;

    // A button this panel did not create gives -1 and is ignored.
    const auto index = buttons.indexOf (dynamic_cast<ButtonLit*> (clicked));

    if (index < 0)
        return;

    const int r = model->selectedRack();

    // Chosen by the button's parameter, not its index, so buttons 2 and 3 both request action 2.
    switch (buttons[index]->parameterIndex)
    {
        case Param::headphoneSourceStep:
            ControlRules::stepHeadphoneSource (*model, r);
            break;

        // The worker of the rack selected now sends the action and clears the request, whatever is
        // selected by then.
        case Param::rackMode1:
            model->user().requestAction (r, 1);
            break;

        case Param::rackMode2:
        case Param::rackMode3:
            model->user().requestAction (r, 2);
            break;

        // Power is kept in the model only: no message to the rack carries it.
        case Param::power:
        case Param::mono:
            model->user().toggleValue (buttons[index]->parameterIndex, r);
            break;

        default:
            break;
    }
}

void MasterSectionPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &routingMatrix)
        stepRoutingLamp (e.getPosition());
    else if (e.eventComponent == &lockLed)
        toggleUnitLock();
}

void MasterSectionPanel::stepRoutingLamp (juce::Point<int> position)
{
    if (! model->rackSelected())
        return;

    // The position is relative to the matrix: a click at (40, 20) gives row 1 and column 2, so
    // lamp 5 with shift 10 and highest state 1.
    const auto row = position.y / matrixCellHeight;
    const auto column = position.x / matrixCellWidth;

    // Anything outside two rows and three columns is ignored, such as y = 34, which gives row 2.
    if (! juce::isPositiveAndBelow (row, 2) || ! juce::isPositiveAndBelow (column, 3))
        return;

    // Lamps 0..3 step through off, red, green and yellow; lamps 4 and 5 through off and yellow.
    const auto lamp = row + 2 * column;
    const auto shift = 2 * lamp;
    const auto highestState = lamp < 4 ? 3 : 1;
    const int r = model->selectedRack();
    const int routing = model->rack (r).values[Param::headphoneRouting];
    const auto state = (routing >> shift) & 3;
    // After the highest state the lamp wraps to off: lamp 5 at state 1 goes to 0, lamp 0 at state
    // 3 goes to 0.
    const auto next = state < highestState ? state + 1 : 0;

    // Clears this lamp's two bits, keeps the other lamps' bits within 16 bits and sets the new
    // state: routing 0x0004 (lamp 1 red) clicked on lamp 1 goes from state 1 to 2, giving 0x0008.
    model->user().setValue (Param::headphoneRouting, (next << shift) | (routing & ~(3 << shift) & 0xffff), r);
}

void MasterSectionPanel::toggleUnitLock()
{
    // Not refused without a rack: it then toggles the spare record's lock, which is shown but sent to
    // no rack.
    model->user().toggleLock (model->selectedRack());
}

void MasterSectionPanel::refresh()
{
    const int r = model->selectedRack();
    const auto& values = model->rack (r).values;

    const std::pair<LedMeter*, int> meters[] = {
        { &sampleRateRow, Param::sampleRate },
        { &syncLed, Param::syncSource },
        { &usbLed, Param::usb },
        { &danteLed, Param::dante },
        { &adatLed, Param::adat },
        { &lockLed, Param::unitLock },
        { &connectionLed, Param::commsConnected },
        { &routingMatrix, Param::headphoneRouting }
    };

    for (const auto& [meter, parameter] : meters)
        meter->setLevel (values[parameter], fullRefresh);

    const auto adat = values[Param::adat] != 0;
    buttons[redActionButton]->setVisible (! adat);
    buttons[yellowActionButton]->setVisible (adat);

    // Setting a toggle state it already has does nothing, so this touches only the buttons that differ.
    for (auto* button : buttons)
        button->setToggleState (values[button->parameterIndex] != 0, juce::dontSendNotification);

    fullRefresh = false;
}
