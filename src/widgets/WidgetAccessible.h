#pragma once

class QWidget;

/**
 * What assistive technology (a screen reader through AT-SPI) is told of the LED and the
 * dot-matrix banner.
 *
 * An LED is a read-only check box named by its accessible name ("LED1", "Strobe"), checked
 * while lit; a change of Value is announced as a change of its checked state. The banner is a
 * static text named by its accessible name whose description is the text it scrolls, without
 * markup.
 */
namespace WidgetAccessible {

/// Makes Qt's accessibility ask this file for the LED's and the banner's interfaces; called by
/// their constructors, it installs the factory once.
void install();

/// Tells assistive technology that @p led's Value changed, when any listens.
void ledChanged(QWidget* led);

} // namespace WidgetAccessible
