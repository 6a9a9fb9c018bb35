#pragma once

class QIcon;

/**
 * The programs' icon, data/icons/tester-paralela.svg as rendered at 16, 32, 64 and 128 pixels
 * into PNG files compiled into the program: Qt reads PNG itself, so that no image or icon
 * plugin is loaded for it.
 */
namespace ProgramIcon {

/// The icon, at any size.
QIcon icon();

} // namespace ProgramIcon
