#pragma once
// Every format's test video hidden in random bytes, the way game archives
// hold them: the layouts the every-format suites run each video through.
#include "CarveFiles.h"
#include "ShellCommand.h"
#include "TestVideos.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>
#include <string>
#include <vector>

// A video as a container holds it.
struct THidden {
    std::string Format;
    int64_t Offset = 0;
    Bytes Video;
    int Frames = 0, Width = 0, Height = 0;
};

struct TLayout {
    std::string Name;
    Bytes Data;
    std::vector<THidden> Videos; // in file order
};

inline Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = (uint8_t)random();
    return bytes;
}

// The format's video (index in EveryFormatTestVideo) at a sector boundary,
// at an odd offset, with the next format's video right after it, and as two
// copies back to back.
inline std::vector<TLayout> Layouts(const std::vector<TTestVideo>& videos, size_t index)
{
    const TTestVideo& v = videos[index];
    const TTestVideo& next = videos[(index + 1) % videos.size()];
    const auto hidden = [](const TTestVideo& t, size_t at) {
        return THidden{t.Format, (int64_t)at, t.Bytes, t.Frames, t.Width, t.Height};
    };
    const uint32_t seed = (uint32_t)index * 10;
    std::vector<TLayout> layouts;
    layouts.push_back({"sector", Concat({RandomBytes(4096, seed), v.Bytes, RandomBytes(3000, seed + 1)}), {hidden(v, 4096)}});
    layouts.push_back({"odd", Concat({RandomBytes(1001, seed + 2), v.Bytes, RandomBytes(517, seed + 3)}), {hidden(v, 1001)}});
    layouts.push_back({"followed", Concat({RandomBytes(777, seed + 4), v.Bytes, next.Bytes, RandomBytes(300, seed + 5)}),
                       {hidden(v, 777), hidden(next, 777 + v.Bytes.size())}});
    layouts.push_back({"twice", Concat({RandomBytes(513, seed + 6), v.Bytes, v.Bytes, RandomBytes(100, seed + 7)}),
                       {hidden(v, 513), hidden(v, 513 + v.Bytes.size())}});
    return layouts;
}

// The valid videos of the cli's --json report (skipped candidates left out).
inline QJsonArray CliVideos(const std::string& args)
{
    const TShellResult r = Shell(std::string(REELTRAWL_CLI) + " --json " + args + " 2>/dev/null");
    EXPECT_EQ(r.Code, 0) << args;
    QJsonArray valid;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).array())
        if (v.toObject()["header"].toObject()["valid"].toBool()) valid.append(v);
    return valid;
}
