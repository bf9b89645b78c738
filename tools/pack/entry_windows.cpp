// The Windows flavours take their arguments in UTF-16, as the system has them.
#include <windows.h>

#include "tools/pack/files.h"
#include "tools/pack/run_pack.h"
#include "tools/pack/windows_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(pack::Utf8FromWide(argv[i]));
    pack::PrepareOutput();
    // A console shows the UTF-8 output as such; its own code page comes back afterwards.
    const UINT consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage) (void)SetConsoleOutputCP(CP_UTF8);
    const int status = pack::RunPack(args);
    if (consoleCodePage) (void)SetConsoleOutputCP(consoleCodePage);
    return status;
}
