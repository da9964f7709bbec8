#include "ContainerVideos.h"

const std::vector<TContainerVideo>& ContainerVideos()
{
    static const std::vector<TContainerVideo> videos = {
        {"avi", {"avi", "-c:v cinepak"}},
        {"avi", {"avi", "-c:v msvideo1"}},
        {"quicktime", {"mp4", "-c:v libx264 -pix_fmt yuv420p"}},
        {"quicktime", {"mov", "-c:v cinepak"}},
        {"quicktime", {"mov", "-c:v smc"}},
        {"matroska", {"webm", "-c:v libvpx"}},
        {"ogg", {"ogg", "-c:v libtheora"}},
        {"flv", {"flv", "-c:v flv"}},
        {"asf", {"asf", "-c:v wmv2"}},
    };
    return videos;
}
