#pragma once
// The general containers' test videos: each container with every codec
// FFmpeg writes into it here.
#include "FfmpegWriter.h"

#include <string>
#include <vector>

struct TContainerVideo {
    std::string Format; // the engine's name of it
    TFfmpegVideo Video;
};

// The first video of each format stands for it among every format's.
const std::vector<TContainerVideo>& ContainerVideos();
