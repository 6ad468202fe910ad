// Must not compile: the page code knows nothing of saving.
#include "save/PageFile.h"
