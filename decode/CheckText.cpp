/*
 * Words a verdict in German for the lists; a missing decoder leaves the switch and shows its error
 * text alone.
 */
#include "CheckText.h"

const char* const CheckHead = "Prüfung";

std::string CheckText(const TDecodeCheck& check)
{
    switch (check.Verdict) {
    case TDecodeVerdict::Playable:
        return "abspielbar" + (check.Error.empty() ? "" : ", " + check.Error) + " (" +
               std::to_string(check.DecodedFrames) + " von " + std::to_string(check.Frames) + " Frames)";
    case TDecodeVerdict::Damaged:
        // With no frame count there is no position to name.
        if (check.Frames == 0) return "beschädigt: " + check.Error;
        // Counted from 1: 41 decoded frames of 100 give "ab Frame 42 von 100".
        return "beschädigt ab Frame " + std::to_string(check.DecodedFrames + 1) + " von " +
               std::to_string(check.Frames) + ": " + check.Error;
    case TDecodeVerdict::NoDecoder: break;
    case TDecodeVerdict::TooLarge:
    case TDecodeVerdict::Unjudged: return "nicht geprüft: " + check.Error;
    case TDecodeVerdict::NotConverted: return "nicht umgewandelt: " + check.Error;
    }
    return check.Error;
}
