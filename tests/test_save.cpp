// Saving the document: the target is replaced whole or left as it was, with
// a German error naming the file; the modified flag follows.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names in a folder, to see that no new version was left behind.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* x = ::readdir(d))
            if (std::string(x->d_name) != "." && std::string(x->d_name) != "..") names.push_back(x->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string SaveError(THexEditor& e, const std::string& name)
{
    return RaisedMessage([&] { e.SaveToFile(name); });
}

constexpr uid_t Nobody = 65534;

// For the guard's lifetime the given files and folders have the given
// permissions, and root, which ignores them, acts as nobody.
class Permissions {
public:
    using Modes = std::vector<std::pair<std::string, mode_t>>;
    explicit Permissions(Modes modes) : FModes(std::move(modes))
    {
        for (const auto& [path, mode] : FModes) ::chmod(path.c_str(), mode);
        if (::geteuid() == 0) FWasRoot = ::seteuid(Nobody) == 0;
    }
    ~Permissions()
    {
        if (FWasRoot) (void)::seteuid(0);
        for (const auto& [path, mode] : FModes) ::chmod(path.c_str(), 0755);
    }

private:
    Modes FModes;
    bool FWasRoot = false;
};

} // namespace

TEST(Save, FailuresLeaveTheTargetAsItWas)
{
    const Bytes old = {1, 2, 3};
    struct Case {
        const char* Name;
        bool TargetIsFolder;
        // Sets up the failure for as long as the guard it returns lives.
        std::function<std::shared_ptr<void>(const std::string& folder)> Condition;
        const char* Reason;
    };
    const std::vector<Case> cases = {
        {"folder cannot be written", false,
         [](const std::string& folder) { return std::make_shared<Permissions>(Permissions::Modes{{folder, 0555}}); },
         "Dateizugriff verweigert"},
        // The folder would let the file be replaced, but the file itself is write-protected.
        {"target is write-protected", false,
         [](const std::string& folder) {
             return std::make_shared<Permissions>(
                 Permissions::Modes{{folder, 0777}, {folder + "/target.bin", 0444}});
         },
         "Dateizugriff verweigert"},
        {"disk full", false, [](const std::string&) { return std::make_shared<FileSizeLimit>(64 * 1024); },
         "Zu wenig Speicherplatz"},
        {"target is a folder", true, [](const std::string&) { return std::shared_ptr<void>(); },
         "Keine reguläre Datei, sondern ein Ordner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir docs, out;
        auto e = EditorWith(docs, Bytes(200 * 1024, 0x5A));
        const std::string target = out.File("target.bin");
        if (c.TargetIsFolder) ::mkdir(target.c_str(), 0755);
        else WriteAll(target, old);
        const auto before = Names(out.Path());
        std::string message;
        {
            auto guard = c.Condition(out.Path());
            message = SaveError(*e, target);
        }
        EXPECT_EQ(message, "Datei kann nicht gespeichert werden: " + target + " (" + c.Reason + ")");
        EXPECT_EQ(Names(out.Path()), before) << "no new version is left behind";
        if (!c.TargetIsFolder) {
            EXPECT_EQ(ReadAll(target), old);
        }
    }
}

TEST(Save, ToTheOpenFileAndModifiedFlag)
{
    TempDir dir;
    const std::string name = dir.Write("doc.bin", Bytes(100, 0x11));
    ::chmod(name.c_str(), 0640);
    auto e = MakeEditor();
    e->LoadFromFile(name);
    const uint8_t b = 0x22;
    e->ChangeByte(0x11, b, 5, 0);
    ASSERT_TRUE(e->Modified());

    e->SaveToFile(name);
    Bytes expected(100, 0x11);
    expected[5] = b;
    EXPECT_EQ(ReadAll(name), expected);
    EXPECT_FALSE(e->Modified());
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its permissions";

    // The working copy stays the document: editing goes on after the save.
    e->Undo();
    EXPECT_TRUE(e->Modified()) << "the document differs from the file saved";
    e->Redo();
    EXPECT_FALSE(e->Modified()) << "the document is the file saved again";
    e->AppendBuffer(&b, 1);
    EXPECT_EQ(ReadAll(name), expected);
    const std::string copy = dir.File("copy.bin");
    e->SaveToFile(copy);
    expected.push_back(b);
    EXPECT_EQ(ReadAll(copy), expected);
    EXPECT_EQ(e->DocName(), copy);

    // The new version beside the target needs a name of its own, also beside
    // a name as long as the file system allows.
    const std::string longest = dir.File(std::string(255, 'n'));
    e->SaveToFile(longest);
    EXPECT_EQ(ReadAll(longest), expected);
}

// A link stays a link: saving to it replaces the file it names, in that
// file's folder, and makes that file when it is not there yet.
TEST(Save, ThroughALinkToTheFileItNames)
{
    TempDir docs, out;
    auto e = EditorWith(docs, Bytes(10, 0x33));
    const std::string existing = out.Write("existing.bin", {1});
    const std::string notYet = out.File("not-yet.bin");
    for (const std::string& named : {existing, notYet}) {
        SCOPED_TRACE(named);
        const std::string link = docs.File("link.bin");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(named, link);
        e->SaveToFile(link);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadAll(named), Bytes(10, 0x33));
    }
}

namespace {
// For the guard's lifetime this process acts as nobody, user and group; it
// must be root to begin with.
class AsNobody {
public:
    AsNobody()
    {
        EXPECT_EQ(::setegid(Nobody), 0);
        EXPECT_EQ(::seteuid(Nobody), 0);
    }
    ~AsNobody()
    {
        (void)::seteuid(0);
        (void)::setegid(0);
    }
};

struct stat StatusOf(const std::string& name)
{
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st;
}
} // namespace

// Saving gives the file back to its owner and group, and every link to the
// file sees the new content: the new version takes the old one's place only
// where it can keep both, and is written into the file itself elsewhere.
TEST(Save, KeepsOwnerGroupAndHardLinks)
{
    struct Case {
        const char* Name;
        uid_t Owner;
        gid_t Group;
        mode_t Mode;
        bool SavedByNobody, SecondLink;
    };
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases = {{"own file with a second link", ::geteuid(), ::getegid(), 0640, false, true}};
    if (root) {
        cases.push_back({"another user's file", Nobody, Nobody, 0640, false, false});
        cases.push_back({"another user's file with a second link", Nobody, Nobody, 0640, false, true});
        cases.push_back({"by nobody, a file of root that nobody's group may write", 0, Nobody, 0660, true, false});
        cases.push_back({"by nobody, its own file with a second link", Nobody, Nobody, 0600, true, true});
    }
    const Bytes content = WithSignatures(100000, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir docs, out;
        ::chmod(out.Path().c_str(), 0777);
        auto e = EditorWith(docs, content);
        const std::string target = out.Write("target.bin", {1, 2, 3});
        const std::string link = out.File("link.bin");
        ASSERT_EQ(::chown(target.c_str(), c.Owner, c.Group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.Mode), 0);
        if (c.SecondLink) {
            ASSERT_EQ(::link(target.c_str(), link.c_str()), 0);
        }
        const struct stat before = StatusOf(target);
        {
            std::unique_ptr<AsNobody> nobody(c.SavedByNobody ? new AsNobody : nullptr);
            EXPECT_EQ(SaveError(*e, target), "");
        }
        const struct stat after = StatusOf(target);
        EXPECT_EQ(after.st_uid, c.Owner);
        EXPECT_EQ(after.st_gid, c.Group);
        EXPECT_EQ(after.st_mode & 07777, c.Mode);
        EXPECT_EQ(ReadAll(target), content);
        if (c.SecondLink) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "written into the file the links share";
            EXPECT_EQ(after.st_nlink, 2u);
            EXPECT_EQ(ReadAll(link), content);
        }
        const std::vector<std::string> names =
            c.SecondLink ? std::vector<std::string>{"link.bin", "target.bin"} : std::vector<std::string>{"target.bin"};
        EXPECT_EQ(Names(out.Path()), names) << "no new version is left behind";
    }
    if (!root) GTEST_SKIP() << "files of other users need root";
}

// Written into the file itself, the new version still needs all its room
// before the first byte is overwritten.
TEST(Save, IntoTheFileItselfNoRoomLeavesItAsItWas)
{
    TempDir docs, out;
    auto e = EditorWith(docs, Bytes(200 * 1024, 0x5A));
    const Bytes old = {1, 2, 3};
    const std::string target = out.Write("target.bin", old);
    const std::string link = out.File("link.bin");
    ASSERT_EQ(::link(target.c_str(), link.c_str()), 0);
    std::string message;
    {
        FileSizeLimit full(64 * 1024);
        message = SaveError(*e, target);
    }
    EXPECT_EQ(message, "Datei kann nicht gespeichert werden: " + target + " (Zu wenig Speicherplatz)");
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(ReadAll(link), old);
    EXPECT_EQ(Names(out.Path()), (std::vector<std::string>{"link.bin", "target.bin"}));
}

// Written into the file itself, every byte of the old content is replaced:
// runs the working copy holds as holes become zeros, and a longer old
// content is cut.
TEST(Save, IntoTheFileItselfReplacesEveryByte)
{
    TempDir docs, out;
    Bytes doc = WithSignatures(3 << 20, {});
    std::fill(doc.begin() + (1 << 20), doc.begin() + (2 << 20), 0);
    const std::string name = docs.Write("sparse.bin", doc);
    const int fd = ::open(name.c_str(), O_RDWR);
    ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 1 << 20, 1 << 20);
    ::close(fd);
    auto e = MakeEditor();
    e->LoadFromFile(name);
    const std::string target = out.Write("target.bin", Bytes(4 << 20, 0xFF));
    ASSERT_EQ(::link(target.c_str(), out.File("link.bin").c_str()), 0);
    EXPECT_EQ(SaveError(*e, target), "");
    EXPECT_TRUE(ReadAll(target) == doc);
}
