#include "GuiApplication.h"

#include <QGuiApplication>
#include <clocale>

namespace gfx {

void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // Qt keeps references to argc and argv for the application's whole life.
    static int s_iArgc = 1;
    static char s_acName[] = "tombasil";
    static char* s_apcArgv[] = {s_acName, nullptr};
    // Lives until the process ends; destroying it at exit would race other statics.
    new QGuiApplication(s_iArgc, s_apcArgv);
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace gfx
