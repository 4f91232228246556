/*
 * Passes the command line on; RunProgram's result is the exit status.
 */
#include "app/Program.h"

int main(int argc, char* argv[]) {
    return RunProgram(argc, argv);
}
