/*
 * Hands the command line and the standard streams to RunApp, whose result becomes the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/app_mode.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    return starhop::RunApp(args, std::cout, std::cerr);
}
