/*
 * Puts bytes or a converted video at target through a TTrackWriter opened on target's folder.
 * WriteOutputFile writes the bytes itself; ConvertToFile lends the writer's descriptor to the
 * pool's job and looks at the outcome before it commits. Both turn a TTrackFailure into a
 * TCarveError through Fail.
 */
#include "OutputFile.h"

#include "CarveError.h"
#include "DecoderPool.h"
#include "TrackWriter.h"

#include <cerrno>

namespace {
// The folder of target, ending in '/', or empty for the current one.
std::string FolderOf(const std::string& target)
{
    // The slash stays: "a/b.mp4" gives "a/", and "/b.mp4" gives "/" rather than the empty current
    // folder.
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

[[noreturn]] void Fail(const std::string& target, int error)
{
    if (error == EEXIST) throw TCarveError("Die Datei " + target + " gibt es schon: nicht überschrieben");
    throw TCarveError("Datei kann nicht geschrieben werden: " + target + " (" + SystemErrorText(error) + ")");
}
} // namespace

void WriteOutputFile(const std::vector<uint8_t>& bytes, const std::string& target, bool replace)
{
    try {
        TTrackWriter file(FolderOf(target));
        file.Write(bytes.data(), bytes.size());
        file.Commit(target, replace);
    } catch (const TTrackFailure& failure) {
        Fail(target, failure.Error);
    }
}

TDecodeOutcome ConvertToFile(TDecoderPool& pool, TDecodeRequest request, const std::string& target, bool replace)
{
    try {
        TTrackWriter file(FolderOf(target));
        request.Kind = TJobKind::Convert;
        request.OutputFd = file.Fd();
        const TDecodeOutcome outcome = pool.Run(request);
        if (outcome.WriteError != 0) Fail(target, outcome.WriteError);
        // A stopped job or another verdict skips Commit, so target is not named, yet the caller
        // still gets the outcome.
        if (!outcome.Stopped && outcome.Check.Verdict == TDecodeVerdict::Playable) file.Commit(target, replace);
        return outcome;
    } catch (const TTrackFailure& failure) {
        Fail(target, failure.Error);
    }
}
