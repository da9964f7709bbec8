#pragma once
// The decoding module (reeltrawl-decode.so), loaded the first time an
// option needs it, so that a call without one loads nothing of FFmpeg.
#include "DecodeModule.h"

// Beside the program (the build tree), else where the package installs it.
// Throws TCarveError naming the module and the Debian packages it needs
// when it cannot be loaded.
const TDecodeModule& LoadDecodeModule();
