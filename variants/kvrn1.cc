#include "program/program_main.h"
#include "startup/profiles.h"

int main(int argc, char** argv) {
  return door::programMain(door::quandrelProfile(), argc, argv);
}
