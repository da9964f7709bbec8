#include "InputFiles.h"

#include <sys/stat.h>

void TInputFiles::Add(const std::string& name)
{
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) Add(name, st.st_dev, st.st_ino);
}

void TInputFiles::Add(const std::string& name, dev_t device, ino_t inode)
{
    FEntries.push_back({name, device, inode});
}

void TInputFiles::Add(const TInputFiles& other)
{
    FEntries.insert(FEntries.end(), other.FEntries.begin(), other.FEntries.end());
}

std::string TInputFiles::Match(const std::string& path) const
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    for (const TEntry& e : FEntries)
        if (e.Device == st.st_dev && e.Inode == st.st_ino) return e.Name;
    return {};
}
