#include "platform/ports.h"

#ifdef _WIN32
#include "platform/win32/win32_ports.h"
#else
#include "platform/standin/desktop.h"
#endif

namespace quillon {

namespace {

Ports default_ports() {
#ifdef _WIN32
    return win32_ports();
#else
    // Off Windows the program can only type into the stand-in desktop.
    return standin_desktop().ports();
#endif
}

}  // namespace

Ports& ports() {
    static Ports current = default_ports();
    return current;
}

void use_ports(const Ports& replacement) { ports() = replacement; }

}  // namespace quillon
