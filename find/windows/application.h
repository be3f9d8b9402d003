// The Qt application the dialogs run on: the client's own when it has one
// on the calling thread, else one made here when a display or a platform is
// named in the environment. Whatever stands in the way is error 5 with its
// reason, raised before Qt is asked, since Qt ends the process when it
// cannot open its platform.
#pragma once

#include <string>

class QApplication;

namespace erp::quiran::windows {

// The application to run a modal dialog on, or raises 5.
QApplication& DialogApplication();

// Why no application can be made in this environment, or "" when one can
// (looked up anew on each call; used before the first one is made).
std::string PlatformProblem();

}  // namespace erp::quiran::windows
