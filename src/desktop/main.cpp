#include "desktop/App.h"

// The app registers itself here once it exists; until then the runner shows the gallery.
int main(int argc, char** argv) { return desktop::runMain(argc, argv, nullptr); }
