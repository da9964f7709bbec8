/*
 * Copies a stretch of the document to a file in pieces of up to 1 MiB, so a long video never has
 * to fit in memory.
 */
#include "VideoExport.h"

#include "ByteReader.h"
#include "CarveError.h"
#include "Exceptions.h"
#include "FactText.h"
#include "PageBuffer.h"
#include "TrackWriter.h"

#include <algorithm>

void SaveVideo(const TByteReader& document, int64_t offset, int64_t length, const std::string& fileName)
{
    // Checked before the writer is made, so an entry that no longer fits starts no file.
    if (offset + length > document.Size())
        throw Exception("Das Video bei " + OffsetText(offset) +
                        " reicht über das Dokumentende hinaus; „Neu suchen“ zeigt die Videos, wie das Dokument jetzt ist");
    const size_t slash = fileName.rfind('/');
    // "/a/b.avi" gives "/a/", a bare name the empty string.
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    try {
        TTrackWriter file(folder);
        // Read onto the document's page grid; each write but the last is
        // whole chunks, so they all begin on a page of the file.
        const int64_t chunk = 1 << 20;
        const TPageBuffer buffer((size_t)std::min(length, chunk));
        for (int64_t done = 0; done < length;) {
            const size_t count = (size_t)std::min(length - done, chunk);
            uint8_t* const bytes = buffer.At(offset + done);
            document.Read(offset + done, bytes, count);
            file.Write(bytes, count);
            done += (int64_t)count;
        }
        // Reached only after every piece is written; an exception on the way skips it.
        file.Commit(fileName);
    } catch (const TTrackFailure& f) {
        throw Exception("Video kann nicht gespeichert werden: " + fileName + " (" + SystemErrorText(f.Error) + ")");
    }
}
