// Makes sure Qt's application object exists, which fonts and text painting need.
#pragma once

namespace gfx {

// Creates a QGuiApplication when no Qt application object exists yet (tests and the
// model's drawing code); a program that shows windows creates its QApplication first and
// this then does nothing. Afterwards the C run time's numeric locale is "C" again, because
// Qt sets it from the environment and "%f" and strtod must keep the point.
void EnsureGuiApplication();

}  // namespace gfx
