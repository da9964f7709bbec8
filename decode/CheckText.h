#pragma once
// Decoding's verdict in words, the same in every list that shows it: the
// column's head and its cell.
#include "DecodeCheck.h"

#include <string>

extern const char* const CheckHead; // "Prüfung"

// "abspielbar (N von N Frames)", "abspielbar, Ton nicht dekodierbar (N von
// N Frames)", "beschädigt ab Frame K von N: reason", "kein Decoder für Bink
// 2", "nicht geprüft: reason" ("Bild zu groß zum Dekodieren (W × H)", "zu
// viele Frames zum Dekodieren (N)") or "nicht umgewandelt: reason" ("Ton zu
// lang (…)").
std::string CheckText(const TDecodeCheck& check);
