#pragma once
// Decoding's verdict in words, the same in every list that shows it: the
// column's head and its cell.
#include "DecodeCheck.h"

#include <string>

extern const char* const CheckHead; // "Prüfung"

// "abspielbar (N von N Frames)", "beschädigt ab Frame K von N: reason",
// "kein Decoder für Bink 2" or "nicht geprüft: reason" ("Bild zu groß zum
// Dekodieren (W × H)", "zu viele Frames zum Dekodieren (N)").
std::string CheckText(const TDecodeCheck& check);
