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

// A file or folder that could not be read, and why (German).
struct TUnreadable {
    std::string Path;
    std::string Reason;
};

// The files in walking order, each path with its size; two lists, so that a
// call can take the paths over as its own without a copy.
struct TFolderWalk {
    std::vector<std::string> Paths;
    std::vector<int64_t> Sizes;
    std::vector<TUnreadable> Unreadable;
};

// Walks the folders in the given order; files and folders in seen (the
// output folder, files the call reads already) are left out with all below
// them, and every file and folder walked is added to it, so that a call
// walking one folder after another keeps one set. A named folder may be a
// link; one that cannot be opened is unreadable.
TFolderWalk WalkFolders(const std::vector<std::string>& folders, std::set<TFileIdentity>& seen);
