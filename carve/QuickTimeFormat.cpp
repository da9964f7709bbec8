#include "QuickTimeFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace {
// Top-level atoms a movie file holds, as FFmpeg's demuxer knows them.
constexpr const char* TopLevelAtoms[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "junk", "pnot", "PICT",
                                         "pict", "udta", "uuid", "meta", "moof", "mfra", "sidx", "ssix", "styp",
                                         "prft", "emsg", "pdin"};
// What may begin a "moov": a movie found by its weak "moov" signature must
// show one of them right inside.
constexpr const char* MovieChildren[] = {"mvhd", "trak", "udta", "iods", "meta", "mvex", "cmov", "prfl"};
constexpr int64_t LargestFileType = 1024;
// Atoms looked at inside "moov" for the facts: bounded work for a hostile
// movie of empty atoms.
constexpr int MaxMovieAtoms = 4096;
// Of the top-level atoms, the first ones are shown.
constexpr int ShownAtoms = 32;

bool OneOf(const uint8_t* type, const char* const* types, size_t count)
{
    return std::any_of(types, types + count, [&](const char* t) { return std::memcmp(type, t, 4) == 0; });
}

template <size_t N>
bool OneOf(const uint8_t* type, const char* const (&types)[N])
{
    return OneOf(type, types, N);
}

bool Is(const uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// One atom: where it starts, its type, where its contents start and end.
struct TAtom {
    int64_t At = 0;
    uint8_t Type[4] = {};
    int64_t From = 0, To = 0;
};

// The atom whose header b holds (available of its 16 bytes, room bytes up
// to the end of its parent) at at: its size as declared, 0 standing for the
// rest of the parent, and where its contents start; nullopt when its size
// does not fit.
std::optional<TAtom> AtomAt(const uint8_t* b, int64_t available, int64_t at, int64_t room)
{
    TAtom atom{at, {b[4], b[5], b[6], b[7]}, at + 8, 0};
    uint64_t size = B32(b);
    if (size == 1) {
        if (available < 16) return std::nullopt;
        size = B64(b + 8);
        atom.From = at + 16;
    } else if (size == 0) {
        size = (uint64_t)room;
    }
    if (size < (uint64_t)(atom.From - at) || size > (uint64_t)room) return std::nullopt;
    atom.To = at + (int64_t)size;
    return atom;
}

// Calls visit for each atom in [from, to) while they fit and the budget
// lasts.
void VisitAtoms(const TByteReader& source, int64_t from, int64_t to, int& budget,
                const std::function<void(const TAtom&)>& visit)
{
    for (int64_t at = from; at + 8 <= to && budget > 0; --budget) {
        uint8_t b[16];
        const int64_t available = std::min<int64_t>(16, to - at);
        source.Read(at, b, (size_t)available);
        const std::optional<TAtom> atom = AtomAt(b, available, at, to - at);
        if (!atom) return;
        visit(*atom);
        at = atom->To;
    }
}

// The contents of an atom, at most count bytes.
std::vector<uint8_t> Contents(const TByteReader& source, const TAtom& atom, int64_t count)
{
    std::vector<uint8_t> bytes((size_t)std::min(count, atom.To - atom.From));
    source.Read(atom.From, bytes.data(), bytes.size());
    return bytes;
}

struct TTrack {
    uint8_t Handler[4] = {};
    uint32_t Width = 0, Height = 0;
    int64_t SizeAt = -1; // of the width in the track header
    uint32_t Samples = 0;
    int64_t SamplesAt = -1;
    uint64_t TimeScale = 0, Duration = 0;
};

void ReadMedia(const TByteReader& source, const TAtom& media, int& budget, TTrack& t)
{
    VisitAtoms(source, media.From, media.To, budget, [&](const TAtom& a) {
        // QuickTime's media information has a data handler of its own ("dhlr")
        // after the media handler that names the track's kind.
        if (Is(a.Type, "hdlr") && !t.Handler[0]) {
            const std::vector<uint8_t> b = Contents(source, a, 12);
            if (b.size() == 12) std::memcpy(t.Handler, &b[8], 4);
        } else if (Is(a.Type, "mdhd")) {
            const std::vector<uint8_t> b = Contents(source, a, 32);
            const bool wide = !b.empty() && b[0] == 1;
            if (b.size() >= (wide ? 32u : 20u)) {
                t.TimeScale = B32(&b[wide ? 20 : 12]);
                t.Duration = wide ? B64(&b[24]) : B32(&b[16]);
            }
        } else if (Is(a.Type, "minf") || Is(a.Type, "stbl")) {
            ReadMedia(source, a, budget, t);
        } else if (Is(a.Type, "stsz") || Is(a.Type, "stz2")) {
            const std::vector<uint8_t> b = Contents(source, a, 12);
            if (b.size() == 12) {
                t.Samples = B32(&b[8]);
                t.SamplesAt = a.From + 8;
            }
        }
    });
}

TTrack ReadTrack(const TByteReader& source, const TAtom& track, int& budget)
{
    TTrack t;
    VisitAtoms(source, track.From, track.To, budget, [&](const TAtom& a) {
        if (Is(a.Type, "tkhd") && a.To - a.From >= 84) {
            // Width and height end the track header, in 16.16 fixed point.
            uint8_t b[8];
            source.Read(a.To - 8, b, 8);
            t.Width = B32(b) >> 16;
            t.Height = B32(b + 4) >> 16;
            t.SizeAt = a.To - 8;
        } else if (Is(a.Type, "mdia")) {
            ReadMedia(source, a, budget, t);
        }
    });
    return t;
}

// The movie's facts from its first video track; false without one.
bool ReadMovie(const TByteReader& source, const TAtom& movie, TVideoHeader& h, std::vector<THeaderField>* fields)
{
    int budget = MaxMovieAtoms;
    bool video = false;
    VisitAtoms(source, movie.From, movie.To, budget, [&](const TAtom& a) {
        if (!Is(a.Type, "trak")) return;
        const TTrack t = ReadTrack(source, a, budget);
        if (Is(t.Handler, "soun")) ++h.AudioTracks;
        if (!Is(t.Handler, "vide") || video) return;
        video = true;
        h.Width = t.Width;
        h.Height = t.Height;
        h.Frames = t.Samples;
        SetReducedFrameRate(h, (uint64_t)t.Samples * t.TimeScale, t.Duration);
        if (!fields) return;
        if (t.SizeAt >= 0) {
            fields->push_back(NumberField("Videospur: Breite", t.SizeAt, 4, t.Width, PictureText(t.Width, t.Height)));
            fields->push_back(NumberField("Videospur: Höhe", t.SizeAt + 4, 4, t.Height));
        }
        if (t.SamplesAt >= 0)
            fields->push_back(NumberField("Videospur: Frames", t.SamplesAt, 4, t.Samples,
                                          h.FpsDen ? FrameRateText(h.FpsNum, h.FpsDen) : ""));
    });
    return video;
}

// The first atom's own check: a file type of sane size with a printable
// brand, or a movie that begins as one does.
TVerdict FirstAtomVerdict(const TByteReader& source, const TAtom& first)
{
    if (Is(first.Type, "ftyp")) {
        const int64_t size = first.To - first.At;
        if (size < 16 || size > LargestFileType || size % 4 != 0) return {"ftyp-Atom mit ungültiger Größe", 0};
        const std::vector<uint8_t> brand = Contents(source, first, 4);
        if (!std::all_of(brand.begin(), brand.end(), [](uint8_t c) { return c >= 0x20 && c < 0x7f; }))
            return {"ftyp-Atom ohne lesbare Marke", 8};
    } else if (Is(first.Type, "moov")) {
        const std::vector<uint8_t> inner = Contents(source, first, 8);
        if (inner.size() < 8 || !OneOf(&inner[4], MovieChildren)) return {"moov-Atom ohne bekannten Inhalt", 8};
    }
    return {};
}

// A candidate is chance bytes until its first atom fits; one found by the
// weak "moov" or "mdat" stays so until it proves a movie.
TVerdict Judge(const TByteReader& source, int64_t offset, TVideoHeader& h, std::vector<THeaderField>* fields)
{
    h.Chance = true;
    TForwardReader reader(source, offset, source.Size());
    const int64_t end = source.Size();
    TAtom movie;
    bool data = false;
    int64_t at = offset;
    for (int shown = 0;; ++shown) {
        const int64_t available = std::min<int64_t>(16, end - at);
        const uint8_t* b = reader.Bytes(at, (size_t)std::max<int64_t>(available, 0));
        if (!b || available < 8) break;
        if (!OneOf(b + 4, TopLevelAtoms) || (at > offset && Is(b + 4, "ftyp"))) break;
        const std::optional<TAtom> atom = AtomAt(b, available, at, end - at);
        // Once the movie has what it needs, what does not fit is no longer its.
        if (!atom && movie.To && data) break;
        if (fields && shown < ShownAtoms) {
            const uint32_t size = B32(b);
            fields->push_back(NumberField("Atom „" + SignatureText(b + 4, 4) + "“: Größe", at, 4, size,
                                          size == 1 ? "64-Bit-Größe folgt" : ByteCountText(size)));
        }
        if (!atom) return {"deklarierte Größe passt nicht in die Datei", at - offset};
        if (at == offset) {
            if (const TVerdict first = FirstAtomVerdict(source, *atom); !first.Problem.empty()) return first;
            h.Chance = !Is(atom->Type, "ftyp");
        }
        if (Is(atom->Type, "moov") && !movie.To) movie = *atom;
        data = data || Is(atom->Type, "mdat") || Is(atom->Type, "moof");
        at = atom->To;
    }
    h.DeclaredSize = at - offset;
    if (at == offset) return {"Header reicht über das Dateiende"};
    if (!movie.To) return {"kein moov-Atom"};
    if (!data) return {"kein mdat-Atom"};
    if (!ReadMovie(source, movie, h, fields)) return {"keine Videospur"};
    h.Chance = false;
    return PictureVerdict(h.Width, h.Height, -1, -1);
}
} // namespace

const std::vector<std::string>& TQuickTimeFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"ftyp", "moov", "mdat"};
    return signatures;
}

TVideoHeader TQuickTimeFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[8] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, 8, available);
    h.Signature = available > 4 ? SignatureText(bytes + 4, available - 4) : "";
    const TVerdict verdict = Judge(source, offset, h, detail == THeaderDetail::Fields ? &h.Fields : nullptr);
    ApplyVerdict(h, verdict, offset);
    return h;
}
