/*
 * Finds the module in one of two places relative to the running program, opens it and hands back
 * its table of calls once the version matches. Each failure ends in the one throw at the bottom,
 * with reason saying how far it got.
 */
#include "DecodeLoader.h"

#include "CarveError.h"

#include <climits>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {
constexpr const char* ModuleName = "reeltrawl-decode.so";

// The folder of the running program.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string program(path, (size_t)length);
    return program.substr(0, program.find_last_of('/'));
}
} // namespace

const TDecodeModule& LoadDecodeModule()
{
    const std::string folder = ProgramFolder();
    const std::string candidates[] = {folder + "/" + ModuleName,
                                      folder + "/" REELTRAWL_DECODE_MODULE_DIR "/" + ModuleName};
    std::string reason = "nicht gefunden";
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto entry = module ? (TDecodeModuleEntry)::dlsym(module, DecodeModuleEntryName) : nullptr;
        const TDecodeModule* calls = entry ? entry() : nullptr;
        if (calls && calls->Version == DecodeModuleVersion) return *calls;
        reason = module ? "falsche Version" : ::dlerror();
        // The first candidate that exists decides: if it fails to load, its reason is reported and
        // the second is not tried.
        break;
    }
    throw TCarveError(std::string("Das Modul zum Dekodieren (") + ModuleName + ") kann nicht geladen werden: " +
                      reason + ". Es gehört zum Debian-Paket reeltrawl und braucht FFmpegs Bibliotheken, die "
                      "Debian-Pakete " REELTRAWL_DECODE_PACKAGES ".");
}
