// Saving the document: the target is replaced whole or left as it was, with
// a German error naming the file; the modified flag follows.
#include "TestSupport.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <functional>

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
    try {
        e.SaveToFile(name);
    } catch (const Exception& x) {
        return x.Message;
    }
    return "";
}

// For the guard's lifetime the given files and folders have the given
// permissions, and root, which ignores them, acts as nobody.
class Permissions {
public:
    using Modes = std::vector<std::pair<std::string, mode_t>>;
    explicit Permissions(Modes modes) : FModes(std::move(modes))
    {
        for (const auto& [path, mode] : FModes) ::chmod(path.c_str(), mode);
        if (::geteuid() == 0) FWasRoot = ::seteuid(65534) == 0;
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
