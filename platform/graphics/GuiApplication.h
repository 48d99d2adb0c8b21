// Makes sure Qt's application object exists, which fonts and text painting need.
#pragma once

namespace gfx {

// Creates a QGuiApplication when no Qt application object exists yet (tests and the
// model's drawing code); a program that shows windows creates its QApplication first and
// this then does nothing. Afterwards the C run time's numeric locale is "C" again, because
// Qt sets it from the environment and "%f" and strtod must keep the point.
void EnsureGuiApplication();

// A program with windows needs its QApplication to be the first Qt application object;
// the window layer registers here how it starts one, so that drawing before the first
// window cannot start the wrong kind.
void SetApplicationStarter(void (*pfnStarter)());

}  // namespace gfx
