#include "startup/profiles.h"
#include "startup/program_main.h"

int main(int argc, char** argv) { return door::programMain(door::quandrelProfile(), argc, argv); }
