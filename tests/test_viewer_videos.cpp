// The viewer's Videos and Header panels on containers made with the
// synthetic Bink videos: the list matches what reeltrawl-cli --exact finds
// in the same file, follows edits of the document, selects what is chosen
// and can be stopped.
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "HeaderPanel.h"
#include "SteppedWork.h"
#include "TestSupport.h"
#include "VideosPanel.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

namespace {
// What a list of videos says of each: offset, length and verdict.
using TListed = std::tuple<int64_t, int64_t, bool>;

std::vector<TListed> CliList(const std::string& file)
{
    QProcess cli;
    cli.start(REELTRAWL_CLI, {"--exact", "--list", "--json", QString::fromStdString(file)});
    cli.closeWriteChannel();
    EXPECT_TRUE(cli.waitForFinished(60000));
    std::vector<TListed> listed;
    for (const QJsonValue& v : QJsonDocument::fromJson(cli.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        listed.emplace_back(o["offset"].toInteger(), o["length"].toInteger(), o["header"]["valid"].toBool());
    }
    return listed;
}

std::vector<TListed> PanelList(const TVideosPanel& panel)
{
    std::vector<TListed> listed;
    for (const TFoundVideo& v : panel.Videos()) listed.emplace_back(v.Offset, v.Length, v.Header.Valid);
    return listed;
}

class VideosPanelTest : public ::testing::Test {
protected:
    VideosPanelTest() : Editor(new THexEditor(&Window)), Panel(new TVideosPanel(*Editor, &Window))
    {
        Editor->Loaded();
        Window.setCentralWidget(Editor);
        Window.addDockWidget(Qt::BottomDockWidgetArea, Panel);
    }
    // Loads the data as a file and scans it to the end.
    std::string Open(const Bytes& data)
    {
        const std::string file = Dir.Write("game.dat", data);
        Editor->LoadFromFile(file);
        Scan();
        return file;
    }
    void Scan()
    {
        Panel->Rescan();
        while (Panel->Scanning()) ProcessEvents();
    }
    QTableWidget& Table() { return *Panel->findChild<QTableWidget*>("videoTable"); }

    TempDir Dir;
    QMainWindow Window;
    THexEditor* Editor;
    TVideosPanel* Panel;
};

// Two videos of each Bink family with stray and broken candidates between
// them, a signature inside a video, and a video cut short by the end.
Bytes Container(int64_t& firstAt, Bytes& first)
{
    TBinkSpec spec;
    spec.Frames = 40;
    spec.Width = 640;
    spec.Height = 480;
    spec.FpsNum = 30000;
    spec.FpsDen = 1001;
    spec.AudioTracks = 2;
    first = MakeBink(spec);
    // Frame bytes may hold anything, a signature too: it belongs to the video.
    std::copy_n("BIKi", 4, first.end() - 20);
    spec.Signature = "KB2j";
    spec.Seed = 2;
    const Bytes second = MakeBink(spec);
    spec.Seed = 3;
    const Bytes cut = MakeBink(spec);
    const Bytes lead = WithSignatures(4096, {{100, "BIKz"}, {2000, "KB2g"}});
    firstAt = (int64_t)lead.size();
    return Concat({lead, first, WithSignatures(3000, {{1000, "BIKi"}}), second, WithSignatures(500, {}),
                   Bytes(cut.begin(), cut.begin() + (long)cut.size() / 2)});
}
} // namespace

TEST_F(VideosPanelTest, ListsWhatTheExactCutFinds)
{
    int64_t firstAt;
    Bytes first;
    const std::string file = Open(Container(firstAt, first));
    const std::vector<TListed> expected = CliList(file);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(PanelList(*Panel), expected);

    const struct {
        int Row;
        QStringList Cells;
    } rows[] = {
        {0, {"–", "0x64", "–", "BIKz", "–", "–", "ungültig: unbekannte Revision"}},
        {2, {"1", "0x1000", QString("%1 Bytes").arg(first.size()), "BIKi", "640×480", "1,33 s", "gültig"}},
    };
    for (const auto& r : rows)
        for (int c = 0; c < r.Cells.size(); ++c) EXPECT_EQ(Table().item(r.Row, c)->text(), r.Cells[c]) << c;
    EXPECT_EQ(Panel->findChild<QLabel*>("videoSummary")->text(), "2 Videos, 4 verworfene Kandidaten");

    // Choosing a row selects the video's bytes.
    Table().selectRow(2);
    EXPECT_EQ(Editor->GetSelStart(), firstAt);
    EXPECT_EQ(Editor->SelCount(), (int)first.size());
    EXPECT_EQ(Panel->VideoAt(firstAt + 100), 2);
    EXPECT_EQ(Panel->VideoAt(firstAt - 1), -1);
}

// "Neu suchen" scans the document as edited, not the file on disk.
TEST_F(VideosPanelTest, ScansTheDocumentAsEdited)
{
    int64_t firstAt;
    Bytes first;
    const std::string file = Open(Container(firstAt, first));
    const Bytes gap(10, 0);
    Editor->InsertBuffer(gap.data(), 10, 0);
    // The first video's frame count becomes 0.
    const Bytes zero(4, 0);
    Editor->WriteBuffer(zero.data(), (int)firstAt + 10 + 8, 4);
    Panel->findChild<QPushButton*>("rescan")->click();
    while (Panel->Scanning()) ProcessEvents();

    const std::vector<TListed> listed = PanelList(*Panel);
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[0], TListed(100 + 10, 0, false));
    EXPECT_EQ(listed[2], TListed(firstAt + 10, 0, false));
    EXPECT_EQ(Table().item(2, 6)->text(), "ungültig: Frames nicht zwischen 1 und 1000000");
    EXPECT_EQ(CliList(file)[2], TListed(firstAt, (int64_t)first.size(), true)) << "the file is as it was";
}

TEST_F(VideosPanelTest, AScanCanBeStopped)
{
    Editor->LoadFromFile(Dir.Write("big.dat", WithSignatures(5 << 20, {{(4 << 20) + 7, "BIKz"}})));
    Panel->findChild<TSteppedWork*>("scanWork")->SetTurn(0);
    Panel->Rescan();
    ASSERT_TRUE(Panel->Scanning());
    Panel->findChild<QPushButton*>("cancelScan")->click();
    EXPECT_FALSE(Panel->Scanning());
    EXPECT_EQ(Panel->findChild<QLabel*>("videoSummary")->text(),
              "Suche bei 20 % abgebrochen: 0 Videos, 0 verworfene Kandidaten bis dahin");
    Scan();
    EXPECT_EQ(PanelList(*Panel), std::vector<TListed>({{(4 << 20) + 7, 0, false}}));
}
