#pragma once
// What decoding makes (a PNG, an MP4) written as Track files are: into an
// unnamed file in the target's folder, named only once complete. So it is
// never written through a link, a file already there is kept unless replace
// says otherwise, and a failure, a stop or kill -9 leaves nothing behind.
#include "DecodeRequest.h"

#include <cstdint>
#include <string>
#include <vector>

class TDecoderPool;

// These throw TCarveError naming target and the reason when it cannot be
// written ("Datei kann nicht geschrieben werden: …", "… gibt es schon").

void WriteOutputFile(const std::vector<uint8_t>& bytes, const std::string& target, bool replace);

// Converts the request's video (Kind Convert; OutputFd is set here) and
// names the result target when it plays to its end.
TDecodeOutcome ConvertToFile(TDecoderPool& pool, TDecodeRequest request, const std::string& target, bool replace);
