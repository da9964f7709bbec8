#pragma once
// The files below the folders of a call: every regular file, in a stable
// order (within a folder by the bytes of the names, a subfolder's files in
// its place), each read once. Symbolic links to folders are never followed,
// so the walk cannot loop or leave the tree; a link to a regular file is
// followed, and a file reached twice (by links or hard links) is listed the
// first time only. Pipes, devices and sockets are no files to read.
#include <cstdint>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

// A file's identity on the system, whatever its name.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileIdentity& other) const { return Device == other.Device && Inode == other.Inode; }
    bool operator<(const TFileIdentity& other) const
    {
        return Device != other.Device ? Device < other.Device : Inode < other.Inode;
    }
};

struct TWalkedFile {
    std::string Path;
    TFileIdentity Id;
    int64_t Size = 0;
};

// A file or folder that could not be read, and why (German).
struct TUnreadable {
    std::string Path;
    std::string Reason;
};

struct TFolderWalk {
    std::vector<TWalkedFile> Files;
    std::vector<TUnreadable> Unreadable;
};

// Walks the folders in the given order; files and folders in seen (the
// output folder, files the call reads already) are left out with all below
// them, and every file and folder walked is added to it, so that a call
// walking one folder after another keeps one set. A named folder may be a
// link; one that cannot be opened is unreadable.
TFolderWalk WalkFolders(const std::vector<std::string>& folders, std::set<TFileIdentity>& seen);
