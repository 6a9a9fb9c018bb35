#pragma once

class QIcon;

/**
 * The programs' icon, data/icons/tester-paralela.svg, drawn by QPainter at whatever size is
 * asked for: no image file is read and no image or icon plugin is loaded for it.
 */
namespace ProgramIcon {

/// The icon, at any size.
QIcon icon();

} // namespace ProgramIcon
