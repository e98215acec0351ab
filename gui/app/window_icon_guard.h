// Document windows that a double click on their icon does not close.
#pragma once

class QMdiSubWindow;

namespace morvelin {

// A document window (an MDI sub-window) closes, by the platform's rule,
// when its icon is double-clicked: in its title bar, or in the menu bar
// while it is maximized; and since the icon's press opens the window menu,
// the double click is one in that menu, which closes the window too. The window's icon opens its
// window menu, and a click too many on it would close the window (and ask to save): these double
// clicks are taken away. A double click elsewhere on the title bar still maximizes and restores;
// the icon's click still opens the menu.
void KeepOpenOnIconDoubleClick(QMdiSubWindow* window);

}  // namespace morvelin
