/*
 * Runs RunPack on the arguments after the program name, exiting with its status.
 */
#include "tools/pack/files.h"
#include "tools/pack/run_pack.h"

int main(int argc, char** argv) {
    pack::PrepareOutput();
    return pack::RunPack(std::vector<std::string>(argv + 1, argv + argc));
}
