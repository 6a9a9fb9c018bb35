#pragma once

class QIcon;

/**
 * The programs' icon, data/icons/tester-paralela.svg as rendered at 16, 32, 64 and 128 pixels
 * into raw pixels compiled into the program: no image is drawn or decoded for it, and no
 * image or icon plugin is loaded.
 */
namespace ProgramIcon {

/// The icon, at any size.
QIcon icon();

} // namespace ProgramIcon
