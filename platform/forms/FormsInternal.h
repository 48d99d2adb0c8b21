// Helpers shared by the sources of the window layer (not for the windows themselves):
// 8-bit text to Qt and back, colours, the link from a Qt widget to its control, and the
// guard that sends an exception escaping a user's action to the application.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <utility>

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/QtText.h"

namespace forms {

// The one pair of conversions between the programs' texts and Qt, shared with the canvas.
using gfx::FileNameFromQt;
using gfx::FromQt;
using gfx::ToQt;

// A caption with "&" marking the accelerator ("&&" is one ampersand) as Qt buttons, menus and
// tabs read it; for plain text (labels, panels) the marks are dropped.
QString CaptionWithoutAccelerator(const AnsiString& sCaption);

QColor ToQColor(TColor cColor);

// The bitmap as a picture whose background is transparent: every pixel of the colour of its
// bottom-left pixel (button glyphs, window icons). A null picture for an empty bitmap.
QPixmap PictureWithTransparentBackground(const TBitmap& oBitmap);

// Creates the widget application when none exists yet; raises Exception when a Qt
// application without widgets is already running (the windows cannot be shown then).
void EnsureApplication();

// True on a display without a user (the offscreen and minimal platforms of the tests).
bool IsHeadless();

// The control a widget belongs to (the widget itself or its nearest ancestor that carries
// one); nullptr when there is none.
TControl* ControlOf(const QWidget* pWidget);
void LinkWidget(QWidget* pWidget, TControl* pControl);
// Links the widget and watches it for the focus and released mouse buttons (a control's own
// widget, and the viewport of a scrolling one).
void WatchWidget(QWidget* pWidget, TControl* pControl);

// A new widget of the layer, after the application exists.
template <class W, class... A>
W* NewWidget(A&&... aArgs) {
    EnsureApplication();
    return new W(std::forward<A>(aArgs)...);
}

// Runs a step that a user's action started (a click, a key, a drag); an exception that
// escapes it goes to the application's exception handling, as the message loop does.
template <class F>
void UserAction(TObject* pSender, F&& fnAction) {
    try {
        fnAction();
    } catch (...) {
        Application->HandleException(pSender);
    }
}

}  // namespace forms
