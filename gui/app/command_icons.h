// The pictures of the commands: the desktop theme's icons, else the
// style's, the editor's own resources (lightened in the dark look) or
// pictures drawn in the palette's colours.
#pragma once

#include <QIcon>
#include <QSize>

namespace morvelin {

// A command's icon by its theme name (the command table's icon column).
QIcon commandIcon(const char* name);
// The icon with a disabled picture of its own: faint and grey.
QIcon withDisabledLook(const QIcon& icon, const QSize& size);

}  // namespace morvelin
