// The viewer's Videos and Header panels on containers made with the
// synthetic Bink videos: the list matches what reeltrawl-cli --exact finds
// in the same file and reads as the command line's table and the window's
// list do, follows edits of the document, selects what is chosen and can be
// stopped.
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "CarveRecorder.h"
#include "Extractor.h"
#include "FactText.h"
#include "HeaderPanel.h"
#include "SmackerMaker.h"
#include "SteppedWork.h"
#include "TestSupport.h"
#include "TestVideos.h"
#include "VideoList.h"
#include "VideosPanel.h"

#include <gtest/gtest.h>

#include <map>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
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

// The rows of reeltrawl-cli --exact --list, heads first, cells split where
// the table puts two spaces or more.
std::vector<QStringList> CliTable(const std::string& file)
{
    QProcess cli;
    cli.start(REELTRAWL_CLI, {"--exact", "--list", QString::fromStdString(file)});
    cli.closeWriteChannel();
    EXPECT_TRUE(cli.waitForFinished(60000));
    QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    lines.removeFirst(); // the file's name
    std::vector<QStringList> rows;
    for (const QString& line : lines) rows.push_back(line.trimmed().split(QRegularExpression(" {2,}")));
    return rows;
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
    // The header panel's rows by field name: value, meaning, marked as at fault.
    std::map<std::string, std::tuple<std::string, std::string, bool>> Fields(THeaderPanel& header)
    {
        auto* table = header.findChild<QTableWidget*>("headerTable");
        std::map<std::string, std::tuple<std::string, std::string, bool>> fields;
        for (int r = 0; r < table->rowCount(); ++r) {
            QString name = table->item(r, 0)->text();
            const bool marked = name.endsWith(" ✗");
            if (marked) name.chop(2);
            fields[name.toStdString()] = {table->item(r, 3)->text().toStdString(),
                                          table->item(r, 4)->text().toStdString(), marked};
        }
        return fields;
    }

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

    EXPECT_EQ(Panel->findChild<QLabel*>("videoSummary")->text(), "2 Videos, 4 verworfene Kandidaten");

    // Choosing a row selects the video's bytes.
    Table().selectRow(2);
    EXPECT_EQ(Editor->GetSelStart(), firstAt);
    EXPECT_EQ(Editor->SelCount(), (int)first.size());
    EXPECT_EQ(Panel->VideoAt(firstAt + 100), 2);
    EXPECT_EQ(Panel->VideoAt(firstAt - 1), -1);
}

// A video of every format, FLIC's signature four bytes in, with chance
// bytes of its weak signature between them: the list is the command line's.
TEST_F(VideosPanelTest, ListsEveryFormatAsTheCommandLineDoes)
{
    Bytes data = WithSignatures(1001, {{300, std::string("\x12\xAF", 2)}});
    const std::vector<TTestVideo> videos = EveryFormatTestVideo(4);
    for (const TTestVideo& video : videos) data = Concat({data, video.Bytes, WithSignatures(77, {})});
    const std::string file = Open(data);
    const std::vector<TListed> expected = CliList(file);
    EXPECT_EQ(expected.size(), videos.size());
    EXPECT_EQ(PanelList(*Panel), expected);
}

// The viewer's list, the window's list and the command line's table name
// the same columns and write each video's facts alike.
TEST_F(VideosPanelTest, TheThreeFacesWriteAVideoAlike)
{
    int64_t firstAt;
    Bytes first;
    const std::string file = Open(Container(firstAt, first));
    TCarveRecorder engine;
    TExtractOptions options;
    options.Exact = true;
    TExtractor(options, engine).Run(file);
    TVideoList window;
    for (const TVideo& v : engine.Videos) window.Add(v);
    window.ShowPending();
    const std::vector<QStringList> cli = CliTable(file);

    ASSERT_EQ(cli.size(), 1 + Panel->Videos().size());
    ASSERT_EQ(window.topLevelItemCount(), (int)Panel->Videos().size());
    // The facts; decoding's column follows them where a face decodes.
    QStringList heads;
    for (int c = 0; c < FactColumnCount; ++c) heads << Table().horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, cli[0]);
    for (int c = 0; c < heads.size(); ++c) EXPECT_EQ(window.headerItem()->text(c), heads[c]);
    for (int r = 0; r < Table().rowCount(); ++r) {
        QStringList panel;
        for (int c = 0; c < FactColumnCount; ++c) panel << Table().item(r, c)->text();
        EXPECT_EQ(panel, cli[(size_t)r + 1]) << r;
        // No fact is cut; the verdict takes what is left.
        for (int c = 0; c < FactVerdict; ++c)
            EXPECT_GT(Table().columnWidth(c), Table().fontMetrics().horizontalAdvance(panel[c])) << r << " " << c;
        EXPECT_EQ(panel, window.RowTexts(r).mid(0, panel.size())) << r;
    }
    // How they read: offsets in hex, the decimal value in the tooltip,
    // lengths grouped with their unit, German decimal commas.
    const QString length = QString::fromStdString(GroupedNumber((int64_t)first.size())) + " Bytes";
    EXPECT_EQ(window.RowTexts(2).mid(0, FactColumnCount),
              (QStringList{"1", "0x1000", length, "BIKi", "640 × 480", "40", "29,97", "1,3 s", "2", "gültig"}));
    EXPECT_EQ(window.RowTexts(0).mid(0, FactColumnCount),
              (QStringList{"–", "0x64", "–", "BIKz", "–", "–", "–", "–", "–", "ungültig: unbekannte Revision"}));
    EXPECT_EQ(Table().item(2, FactOffset)->toolTip(), "4.096 dezimal");
    EXPECT_EQ(window.topLevelItem(2)->toolTip(FactOffset), "4.096 dezimal");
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
    EXPECT_EQ(Table().item(2, FactVerdict)->text(), "ungültig: Frames nicht zwischen 1 und 1000000");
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

// The header panel shows the generator's values field by field, marks the
// field at fault, and selects a field's bytes when it is chosen.
TEST_F(VideosPanelTest, HeaderPanelShowsTheFieldsTheGeneratorWrote)
{
    int64_t firstAt;
    Bytes first;
    Open(Container(firstAt, first));
    THeaderPanel header(*Editor, &Window);
    header.Show(&Panel->Videos()[2]);
    EXPECT_EQ(header.findChild<QLabel*>("headerVerdict")->text(), "Bink-Header bei 0x1000 („BIKi“): gültig");
    auto fields = Fields(header);
    using F = std::tuple<std::string, std::string, bool>;
    EXPECT_EQ(fields["Signatur"], F("BIKi", "Bink, Revision i", false));
    EXPECT_EQ(std::get<0>(fields["Frames"]), "40");
    EXPECT_EQ(std::get<0>(fields["Breite"]), "640");
    EXPECT_EQ(std::get<0>(fields["Höhe"]), "480");
    EXPECT_EQ(fields["Bildrate Zähler"], F("30000", "30000/1001 = 29,97 Bilder/s", false));
    EXPECT_EQ(std::get<0>(fields["Bildrate Nenner"]), "1001");
    EXPECT_EQ(std::get<0>(fields["Tonspuren"]), "2");
    EXPECT_EQ(fields.count("Tonspur 2: Abtastrate"), 1u);
    EXPECT_EQ(std::get<0>(fields["Frame-Index 0"]).empty(), false);

    // Choosing a field selects its bytes.
    auto* table = header.findChild<QTableWidget*>("headerTable");
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == "Breite") table->selectRow(r);
    EXPECT_EQ(Editor->GetSelStart(), firstAt + 20);
    EXPECT_EQ(Editor->SelCount(), 4);

    // An edit of the document shows at once, with the field at fault marked.
    const Bytes zero(4, 0);
    Editor->WriteBuffer(zero.data(), (int)firstAt + 8, 4);
    header.Show(&Panel->Videos()[2]);
    auto* verdict = header.findChild<QLabel*>("headerVerdict");
    EXPECT_EQ(verdict->text(), "Bink-Header bei 0x1000 („BIKi“): ungültig: Frames nicht zwischen 1 und 1000000 – "
                               "Feld „Frames“ bei 0x1008");
    verdict->ensurePolished();
    EXPECT_EQ(verdict->palette().color(QPalette::WindowText), QColor(180, 0, 0)) << "red";
    EXPECT_EQ(Fields(header)["Frames"], F("0", "", true));
    Editor->SetSelStart(0); // away from the header shown, which stays while the cursor is in it
    header.Show(nullptr);
    EXPECT_EQ(verdict->text(), "Kein Video unter dem Cursor");
    verdict->ensurePolished();
    EXPECT_NE(verdict->palette().color(QPalette::WindowText), QColor(180, 0, 0));
    EXPECT_EQ(table->rowCount(), 0);
}

// Smacker videos are listed and shown as every format of the exact cut is.
TEST_F(VideosPanelTest, ListsSmackerVideosToo)
{
    TSmackerSpec spec;
    spec.Width = 480;
    spec.AudioTracks = 1;
    const Bytes video = MakeSmacker(spec);
    const std::string file = Open(Concat({WithSignatures(1000, {}), video, WithSignatures(1000, {{10, "SMK4"}})}));
    ASSERT_EQ(Panel->Videos().size(), 2u);
    EXPECT_EQ(PanelList(*Panel), CliList(file));
    EXPECT_EQ(PanelList(*Panel)[0], TListed(1000, (int64_t)video.size(), true));
    EXPECT_FALSE(Panel->Videos()[1].Header.Valid);
    EXPECT_EQ(Table().item(0, FactSignature)->text(), "SMK2");
    THeaderPanel header(*Editor, &Window);
    header.Show(&Panel->Videos()[0]);
    EXPECT_EQ(header.findChild<QLabel*>("headerVerdict")->text(), "Smacker-Header bei 0x3E8 („SMK2“): gültig");
    EXPECT_EQ(std::get<0>(Fields(header)["Breite"]), "480");
}
