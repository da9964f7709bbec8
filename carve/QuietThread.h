#pragma once
// A helper thread of a run. It takes no signals: they go to the calling
// thread, where a waiting question or the progress check sees them.
#include <functional>
#include <thread>

std::thread StartQuietThread(std::function<void()> work);
