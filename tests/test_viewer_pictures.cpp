// The viewer's panels decode the document as it is, edits included: the
// Videos panel's "Prüfung" of every video, and the Header panel's first frame
// of the video under the cursor, which an edit that breaks it takes away.
#include "DecodeFiles.h"
#include "HeaderPanel.h"
#include "HexEditor.h"
#include "VideosPanel.h"
#include "ViewerWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTableWidget>

namespace {
QStringList Column(const QTableWidget& table, const QString& head)
{
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c)
        if (table.horizontalHeaderItem(c)->text() == head)
            for (int r = 0; r < table.rowCount(); ++r) cells << table.item(r, c)->text();
    return cells;
}
} // namespace

TEST(ViewerPictures, PanelsDecodeTheDocumentAsEdited)
{
    TempDir dir;
    TViewerWindow window;
    ASSERT_TRUE(window.OpenFile(dir.Write("game.dat", FourVideos())));
    auto& videos = *window.findChild<TVideosPanel*>("videos");
    auto& header = *window.findChild<THeaderPanel*>("header");
    const auto& table = *videos.findChild<QTableWidget*>("videoTable");
    AwaitWhile([&] { return videos.Scanning() || videos.Proving(); });
    QStringList checks = Column(table, "Prüfung");
    ASSERT_EQ(checks.size(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(checks[row].startsWith(QString::fromStdString(FourVerdicts[row]))) << checks[row].toStdString();

    // The cursor in the first video: its first frame beside the header, whole.
    const int64_t first = 1000;
    window.ShowPlace(QString::number(first), "1");
    AwaitWhile([&] { return header.Picturing(); });
    const QLabel& picture = *header.findChild<QLabel*>("headerPicture");
    EXPECT_EQ(picture.pixmap().size(), QSize(64, 48));

    // Its first frame overwritten: the picture gives way to the reason, and
    // the list's verdict follows.
    const Bytes bink = EncodeBink(BinkTestMovie(64, 48, 6, 1, 'i'));
    const int64_t from = first + (int64_t)BinkFrameAt(bink, 0) + 4, to = first + (int64_t)BinkFrameAt(bink, 1);
    window.ShowPlace(QString::number(from), QString::number(to - from));
    const Bytes junk((size_t)(to - from), 0xFF);
    window.Editor()->ReplaceSelection(junk.data(), (int)junk.size());
    AwaitWhile([&] { return header.Picturing() || videos.Proving(); });
    EXPECT_TRUE(picture.pixmap().isNull());
    EXPECT_TRUE(picture.text().startsWith("Kein Bild: beschädigt ab Frame 1 von 6: ")) << picture.text().toStdString();
    EXPECT_TRUE(Column(table, "Prüfung")[0].startsWith("beschädigt ab Frame 1 von 6: "));
}
