/*
 * Recognises an input by device and inode instead of by path, so that links and other spellings
 * match too. Match asks the added files first, so a name given to Add wins over the list's.
 */
#include "InputFiles.h"

#include <sys/stat.h>

TInputFiles::TInputFiles(std::shared_ptr<const TNames> names) : FNames(std::move(names))
{
    if (!FNames) return;
    FListed.reserve(FNames->size());
    struct stat st;
    // Names that stat cannot find are skipped; of two names for one file, emplace keeps the first.
    for (size_t i = 0; i < FNames->size(); ++i)
        if (::stat((*FNames)[i].c_str(), &st) == 0) FListed.emplace(TIdentity{st.st_dev, st.st_ino}, (uint32_t)i);
}

void TInputFiles::Add(const std::string& name, dev_t device, ino_t inode)
{
    const TIdentity id{device, inode};
    const auto listed = FListed.find(id);
    if (listed != FListed.end() && (*FNames)[listed->second] == name) return;
    FAdded.insert_or_assign(id, name);
}

std::string TInputFiles::Match(const std::string& path) const
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    const TIdentity id{st.st_dev, st.st_ino};
    if (const auto added = FAdded.find(id); added != FAdded.end()) return added->second;
    if (const auto listed = FListed.find(id); listed != FListed.end()) return (*FNames)[listed->second];
    return {};
}
