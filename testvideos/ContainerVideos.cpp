/*
 * Holds the fixed table of container and codec pairs, each a small ten-frame video.
 */
#include "ContainerVideos.h"

const std::vector<TContainerVideo>& ContainerVideos()
{
    // Built on the first call and kept, so the returned reference stays valid. Within a format the
    // order matters: its first entry represents it.
    static const std::vector<TContainerVideo> videos = {
        {"avi", {"avi", "-c:v cinepak", 64, 48, 10}},
        {"avi", {"avi", "-c:v msvideo1", 64, 48, 10}},
        {"quicktime", {"mp4", "-c:v libx264 -pix_fmt yuv420p", 64, 48, 10}},
        {"quicktime", {"mov", "-c:v cinepak", 64, 48, 10}},
        {"quicktime", {"mov", "-c:v smc", 64, 48, 10}},
        {"matroska", {"webm", "-c:v libvpx", 64, 48, 10}},
        {"ogg", {"ogg", "-c:v libtheora", 64, 48, 10}},
        {"flv", {"flv", "-c:v flv", 64, 48, 10}},
        {"asf", {"asf", "-c:v wmv2", 64, 48, 10}},
    };
    return videos;
}
