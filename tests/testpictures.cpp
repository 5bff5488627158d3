// The shell's pictures (its resources.qrc), registered before main for the binaries that show the
// shell's windows: its library is static, so they are linked in only when asked for by name.
#include <QtGlobal>

// Outside any namespace: the macro declares the registration function where it stands.
static bool registerPictures() {
    Q_INIT_RESOURCE(resources);
    return true;
}

[[maybe_unused]] static const bool registered = registerPictures();
