#pragma once
// The output folder held for the length of a call: an advisory lock (flock)
// on the folder's own descriptor, so that two calls never mix their Track
// files and no lock file lies among them, and the Track numbers already
// there, so that a call numbers on after them. Once the lock is taken, the
// hidden files a killed writer left there are removed.
#include <functional>
#include <memory>
#include <string>

class TOutputLock {
public:
    // Opens the folder and takes its lock. When another process holds it,
    // calls waiting() once (to say so) and waits until it is free; a signal
    // during the wait that stopSignal() names ends it with TCarveStopped.
    // Throws TCarveError naming the folder and the reason.
    explicit TOutputLock(const std::string& folder, const std::function<void()>& waiting = {},
                         const std::function<int()>& stopSignal = {});
    // Takes the lock when it is free; nullptr while another process holds
    // it, for a caller that waits in its own way. Throws as the constructor.
    static std::unique_ptr<TOutputLock> TryTake(const std::string& folder);
    ~TOutputLock(); // releases the lock
    TOutputLock(const TOutputLock&) = delete;
    TOutputLock& operator=(const TOutputLock&) = delete;

    // The highest number of the Track files in the folder ("Track" + three
    // or more digits + a format's extension: ".bik", ".smk", ...), 0 when
    // there are none.
    int HighestTrackNumber() const;

private:
    TOutputLock(const std::string& folder, int fd) : FFolder(folder), FFd(fd) {}
    // Calls visit with the name of every entry of the folder; 0 or errno.
    int ForEachName(const std::function<void(const char*)>& visit) const;
    void RemoveLeftovers() const;

    std::string FFolder;
    int FFd = -1;
};
