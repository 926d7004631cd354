/*
 * Hands the arguments to RunApp and returns its exit status.
 */
#include "app/App.hpp"

int main(int argc, char** argv) { return mergeduel::RunApp(argc, argv); }
