// Who the application is to the desktop: its name, the title it shows, the
// desktop file that describes it (the one the package installs, named by the
// application id) and the icon its windows show.
#pragma once

namespace servoprog::gui {

// Call once the QApplication exists, before the first window is shown.
void setApplicationIdentity();

}  // namespace servoprog::gui
