# Sourced by the scripts that build what ships: exports Debian's build flags
# with every hardening feature on (stack protector, fortify, relro, bind-now,
# PIE), as dpkg-buildflags gives them, for CMake to take when it first
# configures a build folder.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
