// Must not compile: the save code knows nothing of the window.
#include "ui/window/Main.h"
