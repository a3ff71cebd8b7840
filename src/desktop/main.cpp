/*
 * Starts the program by giving runMain the command line and a factory for the app.
 */
#include "desktop/App.h"
#include "desktop/OrvessaApp.h"

int main(int argc, char** argv) {
    return desktop::runMain(argc, argv, [] { return std::make_unique<desktop::OrvessaApp>(); });
}
