/*
 * Gives the suites throwaway folders and files, hex editors that draw into a recorder, and ways to
 * make storage run out. An editor gets its recording canvas first and its document afterwards, so
 * tests can read the drawing back from Ops. The file size limit and the tmpfs are guards:
 * constructors set them up and destructors withdraw them. Waiting helpers poll until a deadline
 * instead of blocking for good.
 */
#include "TestSupport.h"

#include "Exceptions.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "reeltrawl-test-XXXXXX").string();
    // mkdtemp replaces the X's within templ itself, so the path is taken over only afterwards.
    if (!mkdtemp(templ.data())) std::abort();
    FPath = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A folder left without write permission could not be emptied. Both calls report through ec,
    // so the destructor does not throw on their errors.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
}

std::string TempDir::Write(const std::string& name, const Bytes& data) const
{
    std::string path = File(name);
    WriteAll(path, data);
    return path;
}

Bytes ReadAll(const std::string& path)
{
    // A file that cannot be opened gives empty Bytes, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), (std::streamsize)data.size());
}

Bytes WithSignatures(int size, const std::vector<std::pair<int, std::string>>& texts)
{
    Bytes data((size_t)size);
    for (int i = 0; i < size; ++i) {
        // As 37 is odd, the filler takes 256 different values before it repeats. At i = 43 it
        // would be 1602 mod 256 = 66, a "B", and becomes "A".
        uint8_t b = (uint8_t)(i * 37 + 11);
        data[i] = (b == 'B' || b == 'e' || b == 'E') ? 'A' : b;
    }
    // Each text must fit within size from its position; where texts overlap, the later one wins.
    for (const auto& [pos, text] : texts) std::copy(text.begin(), text.end(), data.begin() + pos);
    return data;
}

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

std::string RaisedMessage(const std::function<void()>& step)
{
    // Other exception types pass through to the caller.
    try {
        step();
    } catch (const Exception& x) {
        return x.Message;
    }
    return "";
}

void TRecordingCanvas::FillRect(const TRect& r)
{
    // Copies colours and font now, as the canvas may be set differently before the test looks.
    Ops.push_back({"fill", r, "", 0, BrushColor, Font.Name, Font.Size, PenColor, BrushStyle});
}

void TRecordingCanvas::Rectangle(const TRect& r)
{
    Ops.push_back({"rect", r, "", 0, BrushColor, Font.Name, Font.Size, PenColor, BrushStyle});
}

void TRecordingCanvas::DrawFocusRect(const TRect& r)
{
    Ops.push_back({"focus", r, "", 0, 0, Font.Name, Font.Size, PenColor, BrushStyle});
}

void TRecordingCanvas::ExtTextOut(int, int, const TRect& r, const std::string& text, TColor textColor,
                                  TColor background)
{
    // Colours come from the arguments, not the brush, and the x and y of the text are not
    // recorded.
    Ops.push_back({"text", r, text, textColor, background, Font.Name, Font.Size, PenColor, BrushStyle});
}

std::unique_ptr<THexEditor> MakeEditor(int width, int height)
{
    auto editor = std::make_unique<THexEditor>();
    editor->SetCanvas(std::make_unique<TRecordingCanvas>());
    editor->resize(width, height);
    editor->Loaded();
    return editor;
}

TRecordingCanvas& Recorder(THexEditor& editor)
{
    return static_cast<TRecordingCanvas&>(*editor.Canvas());
}

std::unique_ptr<THexEditor> EditorWith(const TempDir& dir, const Bytes& data, int width, int height)
{
    auto editor = MakeEditor(width, height);
    editor->LoadFromFile(dir.Write("doc.bin", data));
    return editor;
}

Bytes DocumentBytes(THexEditor& editor)
{
    Bytes data((size_t)editor.DataSize());
    // An empty vector's data() may be null, so nothing is read for an empty document.
    if (!data.empty()) editor.ReadBuffer(data.data(), 0, (int)data.size());
    return data;
}

// The signal is ignored before the limit drops, so a write past it fails instead of ending the
// program. Only the soft limit changes, which lets the destructor raise it again without
// privileges.
FileSizeLimit::FileSizeLimit(uint64_t limit) : FHandler(std::signal(SIGXFSZ, SIG_IGN))
{
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    FOldLimit = r.rlim_cur;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
}

TSmallDisk::TSmallDisk(int size)
{
    // Private propagation keeps the later mount from spreading to the parent namespace. If either
    // call fails, Mounted() stays false.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    const std::string options = "size=" + std::to_string(size);
    FMounted = ::mount("tmpfs", FDir.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TSmallDisk::~TSmallDisk()
{
    // Detaching works even while files are open; FDir then removes the bare folder.
    if (FMounted) ::umount2(FDir.Path().c_str(), MNT_DETACH);
}

std::shared_ptr<void> TSmallDisk::Fill() const
{
    const std::string filler = FDir.File("filler");
    struct statvfs st {};
    ::statvfs(FDir.Path().c_str(), &st);
    const int fd = ::open(filler.c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_EQ(::fallocate(fd, 0, 0, (off_t)(st.f_bavail * st.f_bsize)), 0);
    ::close(fd);
    // The pointer is null, but its deleter still runs when the last copy goes and frees the space.
    return std::shared_ptr<void>(nullptr, [filler](void*) { ::unlink(filler.c_str()); });
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = FOldLimit;
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, FHandler);
}

void AwaitWhile(const std::function<bool()>& busy)
{
    QCoreApplication::processEvents();
    for (QDeadlineTimer deadline(120000); busy() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Leaves only this function on failure; the calling test goes on.
    ASSERT_FALSE(busy()) << "still busy after two minutes";
}

int AwaitChildProcess(int pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        std::error_code gone;
        for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
            std::ifstream children(task.path() / "children");
            int child = -1;
            if (children >> child) return child;
        }
        // The task folder vanishes when pid ends.
        if (gone) return -1;
        ::usleep(5000);
    }
    return -1;
}
