#include "app/cli/CliProgram.h"

#include <csignal>

int main(int argc, char** argv) {
    // A file size limit then fails the write, which the export reports and
    // undoes, instead of killing the program in the middle of a line.
    std::signal(SIGXFSZ, SIG_IGN);
    return TCliProgram().Run(argc, argv);
}
