#pragma once

class ConnectorWidget;

/**
 * What assistive technology (a screen reader through AT-SPI) is told of the connector: a
 * picture named "DB-25 connector" with one child item per pin, 1 to 25.
 *
 * An output or input pin is a check box named after its pin and signal ("Pin 2, D0"),
 * checked while high, whose value says "high" or "low"; outputs are read-only, and so are
 * inputs unless they are switches, which then have the action "Toggle". A ground pin is a
 * static text. A change of level is announced as a change of the pin's checked state.
 */
namespace ConnectorAccessible {

/// Makes Qt's accessibility ask this file for the connector's interface; installs the factory
/// once.
void install();

/// Tells assistive technology that pin @p pin of @p connector changed level, when any listens.
void levelChanged(ConnectorWidget* connector, int pin);

} // namespace ConnectorAccessible
