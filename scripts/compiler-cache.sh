# Sourced by scripts/test.sh and scripts/windows.sh: the builds they configure
# compile through ccache, into a cache outside the clone that every clone
# shares (file names under the clone are hashed relative to it). A build folder
# takes the cache when it is first configured. Needs $root, the clone's folder.
# LEAFCRAFT_CCACHE=0 builds without it.
if [ "${LEAFCRAFT_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
    export CCACHE_DIR="${CCACHE_DIR:-${LEAFCRAFT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/leafcraft}/ccache}"
    export CCACHE_BASEDIR="$root"
    # The sanitizer build's debug information then names the folder it was
    # first compiled in; the stack traces name files relative to the clone.
    export CCACHE_NOHASHDIR=1
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
