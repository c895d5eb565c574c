// The window's look: Light and Dark are the Fusion style with a light or a
// dark palette, "classic" is Qt's Windows style; Auto follows the desktop's
// colour scheme (the freedesktop appearance setting).
#pragma once

namespace plenova {

// uitheme: 0 Auto, 1 Light, 2 Dark (others count as 0). Returns whether the
// dark palette is in use.
bool SetupPlenovaTheme(int uitheme, bool classic);

// The desktop prefers dark applications (asked over D-Bus; false when no
// desktop answers).
bool IsSystemDarkMode();

}  // namespace plenova
