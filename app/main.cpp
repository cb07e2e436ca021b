// The program's entry point: bring the engine up and run the demo.
#include <string>

#include "app/demo.h"
#include "zarvo.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return zarvo::RunApplication(commandLine.c_str(), zarvo::demo::Main);
}
