// Where the Track files go: beside the program while its folder can be
// written, in the user's video folder when it cannot (as when installed).
#include "OutputFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(TrackFolderTest, WritableProgramFolderKeepsTheTrackFiles)
{
    TempDir dir;
    EXPECT_EQ(TrackFolder(dir.Path() + "/"), dir.Path() + "/");
}

// Root may write anywhere, so the program runs as an ordinary user then,
// in a child process.
TEST(TrackFolderDeathTest, ReadOnlyProgramFolderSendsThemToTheVideoFolder)
{
    TempDir dir;
    const std::string bin = dir.File("usr/bin"), home = dir.File("home");
    fs::create_directories(bin);
    fs::create_directory(home);
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(dir.File("usr"), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(bin, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(home, fs::perms::all);
    const std::string expected = home + "/Videos/Reeltrawl/";
    EXPECT_EXIT(
        {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(2);
            const std::string folder = TrackFolder(bin + "/");
            std::cerr << folder;
            std::exit(folder == expected && fs::is_directory(folder) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
