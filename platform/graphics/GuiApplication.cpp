#include "GuiApplication.h"

#include <QGuiApplication>
#include <clocale>

namespace gfx {

namespace {
void (*s_pfnStarter)() = nullptr;
}

void SetApplicationStarter(void (*pfnStarter)()) { s_pfnStarter = pfnStarter; }

void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (s_pfnStarter != nullptr) {
        s_pfnStarter();
        return;
    }
    // Qt keeps references to argc and argv for the application's whole life.
    static int s_iArgc = 1;
    static char s_acName[] = "tombasil";
    static char* s_apcArgv[] = {s_acName, nullptr};
    // Lives until the process ends; destroying it at exit would race other statics.
    new QGuiApplication(s_iArgc, s_apcArgv);
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace gfx
