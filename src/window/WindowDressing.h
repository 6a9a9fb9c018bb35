#pragma once

#include <QIcon>
#include <QPalette>

class QColor;
class QLineEdit;
class QWidget;

/// What the tester window wears beside its form: its fixed style and palette, the close button's
/// glyph and the register captions' fitting.
namespace WindowDressing {

/// The form's own colours, which hold under any desktop palette.
QPalette formPalette();

/// Gives @p form the form's palette as its class's palette, or as its own where the style
/// alters a palette given that way.
void applyFormPalette(QWidget& form);

/// Draws @p form and all its children in Fusion, one style object for every window, whatever
/// the application's style: Fusion, which Qt always has, honours the form's palette and keeps
/// the sizes the form is laid out for.
void applyFormStyle(QWidget& form);

/// The close button's cross in @p colour, at the device pixel ratio @p ratio.
QIcon closeGlyph(const QColor& colour, qreal ratio);

/// Widens the borderless edit box @p caption until its text fits.
void fitCaption(QLineEdit& caption);

} // namespace WindowDressing
