// tolvane-pack check over a payload's bytes: every finding it can name, the
// data inflated and counted, the install's folders and files followed.
#include <cstdint>

#include "services/unpack/archive.h"
#include "services/unpack/name_rules.h"
#include "tools/pack/check.h"
#include "tools/pack/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const unpack::Archive archive = unpack::OpenArchive(unpack::MemorySource(bytes, size));
    if (!archive) return 0;
    const bool headPasses = size >= unpack::kArchiveHeadSize && unpack::IsArchiveHead(bytes);
    const int code = pack::CheckZip(archive.get(), headPasses, "payload", pack::kProgramName);
    if (code != pack::kOk && code != pack::kProblems) __builtin_trap();
    return 0;
}
