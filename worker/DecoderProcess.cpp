#include "DecoderProcess.h"

#include "ByteReader.h"
#include "CarveError.h"
#include "PageBuffer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {
using TClock = std::chrono::steady_clock;

constexpr const char* WorkerName = "reeltrawl-decoder";
// How often a silent worker's caller is asked whether to go on.
constexpr int TickMilliseconds = 100;
// The largest converted file a worker may write: far beyond any real one.
constexpr int64_t MaxOutput = int64_t(1) << 40;
// The CPU time a job may take in the worker: a backstop only, the deadline
// is the bound that counts.
constexpr uint32_t JobCpuSeconds = 3600;
// How long a worker whose socket closed may take to end.
constexpr auto EndingTime = std::chrono::milliseconds(200);

// The folder of the running program.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string program(path, (size_t)length);
    return program.substr(0, program.find_last_of('/'));
}

// Beside the program, where the package installs it, or in the build tree.
std::string WorkerPath()
{
    if (const char* chosen = std::getenv("REELTRAWL_DECODER")) return chosen;
    const std::string folder = ProgramFolder();
    for (const std::string& path : {folder + "/" + WorkerName, folder + "/" REELTRAWL_DECODER_DIR "/" + WorkerName})
        if (::access(path.c_str(), X_OK) == 0) return path;
    return REELTRAWL_DECODER_BUILT;
}

// Leaves the waiting for a worker's message.
struct TGiveUp {
    bool Stop;      // else the deadline passed
    double Seconds; // of the deadline
};

// The CPU time a process has taken, from /proc; 0 when it cannot be read.
double CpuSeconds(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = std::fopen(path, "re");
    if (!file) return 0;
    char line[1024];
    const size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[length] = '\0';
    // After the name in parentheses: state, then utime and stime as the 12th and 13th fields.
    const char* at = std::strrchr(line, ')');
    unsigned long user = 0, system = 0;
    if (!at || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return (double)(user + system) / (double)sysconf(_SC_CLK_TCK);
}
} // namespace

double DecoderDeadlineBase()
{
    const char* chosen = std::getenv("REELTRAWL_DECODER_DEADLINE");
    const double seconds = chosen ? std::atof(chosen) : 0;
    return seconds > 0 ? seconds : 10;
}

TDecoderProcess::TDecoderProcess()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw TCarveError(std::string("Der Dekoder kann nicht gestartet werden (") + SystemErrorText(errno) + ")");
    const std::string path = WorkerPath();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The worker's end becomes its descriptor 0, the only one it keeps.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    // A group of its own: Ctrl+C reaches the program, which ends its workers.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    char* const argv[] = {const_cast<char*>(WorkerName), nullptr};
    const int error = ::posix_spawn(&FPid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        FPid = -1;
        throw TCarveError("Der Dekoder " + path + " kann nicht gestartet werden (" + SystemErrorText(error) +
                          "). Er gehört zum Debian-Paket reeltrawl und braucht FFmpegs Bibliotheken, die "
                          "Debian-Pakete " REELTRAWL_DECODE_PACKAGES ".");
    }
    FSocket = ends[0];
}

TDecoderProcess::~TDecoderProcess()
{
    if (FPid < 0) return;
    // An idle worker ends by itself once its socket closes; one that does
    // not is ended.
    ::close(FSocket);
    FSocket = -1;
    int status;
    if (!Ended(status)) ::kill(FPid, SIGKILL);
    End();
}

void TDecoderProcess::End()
{
    if (FSocket >= 0) ::close(FSocket);
    FSocket = -1;
    if (FPid > 0)
        while (::waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    FPid = -1;
}

bool TDecoderProcess::Ended(int& status)
{
    pid_t ended = ::waitpid(FPid, &status, WNOHANG);
    for (const auto since = TClock::now(); ended == 0 && TClock::now() - since < EndingTime;) {
        ::usleep(2000);
        ended = ::waitpid(FPid, &status, WNOHANG);
    }
    if (ended != FPid) return false;
    FPid = -1;
    return true;
}

TDecodeCheck TDecoderProcess::Lost(const std::string& reason)
{
    TDecodeCheck check;
    check.Verdict = TDecodeVerdict::Unjudged;
    // A worker whose socket closed is ending, a moment from now, and says
    // how; one that still runs is ended.
    int status = 0;
    if (reason.empty() && Ended(status)) {
        if (WIFSIGNALED(status)) check.Error = "Dekoder abgestürzt (Signal " + std::to_string(WTERMSIG(status)) + ")";
        else check.Error = "Dekoder beendet (Status " + std::to_string(WEXITSTATUS(status)) + ")";
    } else {
        ::kill(FPid, SIGKILL);
        check.Error = reason.empty() ? "Dekoder antwortet nicht mehr" : reason;
    }
    End();
    return check;
}

TDecodeOutcome TDecoderProcess::Run(const TDecodeRequest& request)
{
    TDecodeOutcome outcome;
    const double base = DecoderDeadlineBase();
    double allowed = base;
    const double cpuAtStart = CpuSeconds(FPid);
    double cpu = 0;
    TClock::time_point idleSince = TClock::now();
    int64_t done = 0, total = 0;
    const auto wait = [&](int fd) {
        for (;;) {
            pollfd readable = {fd, POLLIN, 0};
            if (::poll(&readable, 1, TickMilliseconds) > 0) return;
            if (!request.Continue(done, total)) throw TGiveUp{true, 0};
            // Measured in the worker's own time: one of the lowest priority
            // on a busy machine may take long on the clock and still move on.
            const double now = CpuSeconds(FPid) - cpuAtStart;
            if (now >= allowed) throw TGiveUp{false, allowed};
            if (now > cpu) {
                cpu = now;
                idleSince = TClock::now();
            } else if (TClock::now() - idleSince >= std::chrono::duration<double>(base)) {
                throw TGiveUp{false, base}; // stopped, or waiting for nothing
            }
        }
    };
    TChannel channel(FSocket, wait);
    try {
        const auto job = TPacker()
                             .Put(request.Kind)
                             .Put(request.Length)
                             .Put(JobCpuSeconds)
                             .Put(request.Format);
        channel.Send(TWorkerMessage::Job, job.Bytes().data(), job.Bytes().size());
        TWorkerMessage type;
        std::vector<uint8_t> payload;
        TPageBuffer data(MaxReadCount); // the video's bytes on the file's page grid
        for (;;) {
            if (!channel.Receive(type, payload, MaxResultSize)) {
                outcome.Check = Lost("");
                return outcome;
            }
            TFields fields(payload);
            if (type == TWorkerMessage::Read) {
                const auto offset = fields.Take<int64_t>();
                const auto count = fields.Take<uint32_t>();
                if (offset < 0 || count > MaxReadCount || offset > request.Length - count)
                    throw TChannelBroken("Lesen außerhalb des Videos");
                try {
                    uint8_t* bytes = data.At(request.Offset + offset);
                    request.Reader->Read(request.Offset + offset, bytes, count);
                    channel.Send(TWorkerMessage::Data, bytes, count);
                } catch (const TChannelBroken&) {
                    throw;
                } catch (const std::exception& e) {
                    const std::string why = e.what();
                    channel.Send(TWorkerMessage::ReadError, why.data(), why.size());
                }
            } else if (type == TWorkerMessage::Progress) {
                done = fields.Take<int64_t>();
                const auto listed = fields.Take<int64_t>();
                // A video may list fewer frames than it holds, or none at all.
                if (done < 0 || listed < 0) throw TChannelBroken("falscher Fortschritt");
                // The deadline grows with the frames listed, once, when they are first told.
                if (total == 0) allowed += DecoderDeadlinePerFrame * (double)listed;
                total = listed;
                if (!request.Continue(done, total)) throw TGiveUp{true, 0};
            } else if (type == TWorkerMessage::Write && request.Kind == TJobKind::Convert) {
                const auto offset = fields.Take<int64_t>();
                size_t count;
                const uint8_t* bytes = fields.Rest(count);
                if (offset < 0 || offset > MaxOutput - (int64_t)count) throw TChannelBroken("Schreiben außerhalb der Datei");
                for (size_t written = 0; written < count;) {
                    const ssize_t n = ::pwrite(request.OutputFd, bytes + written, count - written, offset + (off_t)written);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) {
                        outcome.WriteError = n < 0 ? errno : ENOSPC;
                        ::kill(FPid, SIGKILL);
                        End();
                        return outcome;
                    }
                    written += (size_t)n;
                }
            } else if (type == TWorkerMessage::Result) {
                const auto end = fields.Take<TJobEnd>();
                const auto verdict = fields.Take<int32_t>();
                TDecodeCheck& check = outcome.Check;
                check.DecodedFrames = fields.Take<int64_t>();
                check.Frames = fields.Take<int64_t>();
                const auto width = fields.Take<int32_t>();
                const auto height = fields.Take<int32_t>();
                check.Error = fields.Text(fields.Take<uint32_t>());
                size_t count;
                const uint8_t* attachment = fields.Rest(count);
                if (end != TJobEnd::Decoded && end != TJobEnd::Failed) throw TChannelBroken("falsches Ergebnis");
                if (verdict < 0 || verdict > (int32_t)TDecodeVerdict::Unjudged) throw TChannelBroken("falsches Urteil");
                check.Verdict = end == TJobEnd::Failed ? TDecodeVerdict::Unjudged : (TDecodeVerdict)verdict;
                const bool picture = request.Kind == TJobKind::Picture && check.Verdict == TDecodeVerdict::Playable;
                if (picture && (width <= 0 || height <= 0 || count != (size_t)width * (size_t)height * 3))
                    throw TChannelBroken("Bild mit falscher Größe");
                if (picture) outcome.Picture = {width, height, std::vector<uint8_t>(attachment, attachment + count)};
                else if (request.Kind == TJobKind::Png) outcome.Png.assign(attachment, attachment + count);
                else if (count != 0) throw TChannelBroken("unerwartete Beilage");
                return outcome;
            } else {
                throw TChannelBroken("unerwartete Nachricht " + std::to_string((uint32_t)type));
            }
        }
    } catch (const TGiveUp& giveUp) {
        ::kill(FPid, SIGKILL);
        End();
        outcome.Stopped = giveUp.Stop;
        if (!giveUp.Stop) {
            outcome.Check.Verdict = TDecodeVerdict::Unjudged;
            outcome.Check.Error = "Dekoder antwortet nicht (nach " + std::to_string(std::lround(giveUp.Seconds)) + " s)";
        }
    } catch (const TChannelClosed&) {
        outcome.Check = Lost("");
    } catch (const TChannelBroken& broken) {
        outcome.Check = Lost(std::string("Dekoder antwortet fehlerhaft: ") + broken.what());
    }
    return outcome;
}
