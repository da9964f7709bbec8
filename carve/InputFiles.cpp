#include "InputFiles.h"

#include <sys/stat.h>

void TInputFiles::Add(const std::string& name)
{
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) FNames.emplace(TIdentity{st.st_dev, st.st_ino}, name);
}

void TInputFiles::Add(const std::string& name, dev_t device, ino_t inode)
{
    FNames.insert_or_assign(TIdentity{device, inode}, name);
}

std::string TInputFiles::Match(const std::string& path) const
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    const auto it = FNames.find(TIdentity{st.st_dev, st.st_ino});
    return it == FNames.end() ? std::string() : it->second;
}
