#include "VideoExport.h"

#include "ByteReader.h"
#include "CarveError.h"
#include "Exceptions.h"
#include "FactText.h"
#include "TrackWriter.h"

#include <algorithm>
#include <vector>

void SaveVideo(const TByteReader& document, int64_t offset, int64_t length, const std::string& fileName)
{
    if (offset + length > document.Size())
        throw Exception("Das Video bei " + OffsetText(offset) +
                        " reicht über das Dokumentende hinaus; „Neu suchen“ zeigt die Videos, wie das Dokument jetzt ist");
    const size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    try {
        TTrackWriter file(folder);
        std::vector<uint8_t> buffer((size_t)std::min<int64_t>(length, 1 << 20));
        for (int64_t done = 0; done < length;) {
            const size_t count = (size_t)std::min<int64_t>(length - done, (int64_t)buffer.size());
            document.Read(offset + done, buffer.data(), count);
            file.Write(buffer.data(), count);
            done += (int64_t)count;
        }
        file.Commit(fileName);
    } catch (const TTrackFailure& f) {
        throw Exception("Video kann nicht gespeichert werden: " + fileName + " (" + SystemErrorText(f.Error) + ")");
    }
}
