// The sounds and pictures shipped in assets/: every clip the game plays and
// every picture the screens use resolves through the resource loader and is
// a file of the expected kind and size. Durations and sizes are read from the
// file headers (the game's own decoders live behind the SDL backend).

#include "platform/json.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Platform::Resources;

const std::string kAssets = WORDLACE_SOURCE_ASSETS;
const std::string kFixtures = std::string(WORDLACE_FIXTURES) + "/media";

// A file that can't be opened gives an empty buffer rather than an exception. The parsers below
// turn that into nullopt, so callers need no separate existence check.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// There is no bounds check here, so the caller must know that at + 3 is inside the buffer. Each
// byte is widened to unsigned before the shift, which keeps a top byte of 0x80 or more out of the
// sign bit of an int. Bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
// PNG stores its numbers with the high byte first, unlike WAV and Ogg, so bytes 00 00 00 80 (hex)
// give 128.
uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
// The length test comes first, so a short or empty buffer gives false and nothing past its end is
// read. The parsers count on this for their first look at a file.
bool HasTag(const Bytes& b, size_t at, std::string_view tag) {
    return at + tag.size() <= b.size() && std::equal(tag.begin(), tag.end(), b.begin() + long(at));
}

// --- WAV: RIFF chunks "fmt " and "data" --------------------------------------

struct Wav {
    unsigned channels = 0, rate = 0, bits = 0;
    size_t dataAt = 0, dataSize = 0;
    // Bytes divided by the size of one frame, then by frames per second. For 16-bit mono at 8000
    // Hz, 4000 bytes are 4000 / 2 / 8000 = 0.25 s. Channels, rate and bits must be nonzero, which
    // ParseWav ensures before it returns a Wav.
    double Seconds() const { return double(dataSize) / (channels * (bits / 8)) / rate; }
};

// Walks the chunk list that follows the 12-byte RIFF header and picks out the format and the place
// of the samples. Other chunks are stepped over, and the two wanted ones may come in either order.
// The samples stay in the caller's buffer; the result just holds offsets into it.
std::optional<Wav> ParseWav(const Bytes& b) {
    if (!HasTag(b, 0, "RIFF") || !HasTag(b, 8, "WAVE")) return std::nullopt;
    Wav wav;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size = Le32(b, at + 4), body = at + 8;
        // The loop condition guarantees body <= b.size(), so the subtraction cannot wrap. Writing
        // it as body + size > b.size() would need more care about overflow. Passing this test also
        // lets the sample loops below run to dataAt + dataSize without checking the buffer again.
        if (size > b.size() - body) return std::nullopt; // a chunk longer than the file
        if (HasTag(b, at, "fmt ") && size >= 16) {
            if (Le16(b, body) != 1) return std::nullopt; // PCM only
            wav.channels = Le16(b, body + 2);
            wav.rate = Le32(b, body + 4);
            wav.bits = Le16(b, body + 14);
            haveFormat = true;
        } else if (HasTag(b, at, "data")) {
            wav.dataAt = body;
            wav.dataSize = size;
        }
        // RIFF pads a chunk of odd size with one byte that its size field does not count. A size
        // of 5 therefore moves on by 6; without the extra byte the next tag would be read one
        // place too early.
        at = body + size + (size & 1);
    }
    // Zero works as "no data chunk", since a real body cannot start before offset 20. Zero
    // channels or rate would divide by zero in Seconds, and the sample readers below assume 16
    // bits.
    if (!haveFormat || wav.dataAt == 0 || wav.channels == 0 || wav.rate == 0 || wav.bits != 16) return std::nullopt;
    return wav;
}

// Largest absolute 16-bit sample.
int WavPeak(const Bytes& b, const Wav& wav) {
    int peak = 0;
    // Goes through the samples of every channel, and at + 1 leaves out a lone last byte. The value
    // is made signed 16-bit first and then widened to int, so that -32768 has the absolute value
    // 32768, which would not fit in 16 bits.
    for (size_t at = wav.dataAt; at + 1 < wav.dataAt + wav.dataSize; at += 2)
        peak = std::max(peak, std::abs(int(int16_t(Le16(b, at)))));
    return peak;
}

// Share of a 16-bit WAV's energy above a frequency (first channel), through
// two second-order high-pass sections (Butterworth, 24 dB per octave).
double EnergyShareAbove(const Bytes& b, const Wav& wav, double hz) {
    // w is the cut-off in radians per sample, and dividing the sine by the square root of 2 gives
    // the Butterworth damping. For 1000 Hz at a rate of 8000, w is pi / 4, c is about 0.707 and a
    // is 0.5.
    const double w = 2 * M_PI * hz / wav.rate, c = std::cos(w), a = std::sin(w) / std::sqrt(2.0);
    // The coefficients are already divided by 1 + a. The third input coefficient of this high-pass
    // equals the first, which is why b0 appears twice in the sum below. With c = 0.707 and a =
    // 0.5, b0 is about 0.569 and b1 about -1.138.
    const double b0 = (1 + c) / 2 / (1 + a), b1 = -(1 + c) / (1 + a), a1 = -2 * c / (1 + a), a2 = (1 - a) / (1 + a);
    // The last two inputs and outputs of each section, indexed by section. They start at zero, as
    // if silence came before the clip.
    double x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};
    double all = 0, high = 0;
    // One frame holds two bytes per channel, so stepping by whole frames stays on the first
    // channel: 2 bytes for mono, 4 for stereo.
    const size_t step = 2 * wav.channels;
    for (size_t at = wav.dataAt; at + 1 < wav.dataAt + wav.dataSize; at += step) {
        double x = int16_t(Le16(b, at)) / 32768.0;
        all += x * x;
        for (int k = 0; k < 2; ++k) {
            const double y = b0 * x + b1 * x1[k] + b0 * x2[k] - a1 * y1[k] - a2 * y2[k];
            // The older value must be overwritten before the newer one; the other way round both
            // slots would hold the same sample.
            x2[k] = x1[k], x1[k] = x, y2[k] = y1[k], y1[k] = y;
            // The output of the first section is the input of the second, and after the loop x is
            // the fully filtered sample.
            x = y;
        }
        high += x * x;
    }
    // A clip of pure zeros has no energy to share out and gives 0 instead of 0 / 0.
    return all > 0 ? high / all : 0;
}

// --- Ogg Vorbis: rate from the identification header, length from the last page

struct OggPage {
    size_t at, size;
    // For Vorbis this is the number of samples per channel that are complete by the end of the
    // page, counted from the start of the stream.
    int64_t granule;
};

// Lists the whole pages from the start of the buffer and stops at the first place that is not one.
// A page is a 27-byte header, a table with one length byte per segment, and the segments. With
// three segments of 255, 255 and 10 bytes, the body is 520 and the page 27 + 3 + 520 = 550 bytes.
std::vector<OggPage> OggPages(const Bytes& b) {
    std::vector<OggPage> pages;
    // The second test makes the whole fixed header readable, including the segment count at byte
    // 26 and the granule at bytes 6 to 13.
    for (size_t at = 0; HasTag(b, at, "OggS") && at + 27 <= b.size();) {
        const size_t segments = b[at + 26];
        // The segment table itself must fit before its entries are added up.
        if (at + 27 + segments > b.size()) break;
        size_t body = 0;
        for (size_t k = 0; k < segments; ++k) body += b[at + 27 + k];
        const size_t size = 27 + segments + body;
        if (at + size > b.size()) break; // a torn last page does not count
        // Put together unsigned, so that the high half can be shifted without overflow, and signed
        // at the end. A field of all ones becomes -1, which Ogg uses for a page on which no packet
        // ends.
        const int64_t granule = int64_t(uint64_t(Le32(b, at + 6)) | uint64_t(Le32(b, at + 10)) << 32);
        pages.push_back({at, size, granule});
        at += size;
    }
    return pages;
}

// Divides the sample count on the last whole page by the rate from the first packet, without
// decoding sound. A last count of 22050 at 44100 Hz is 0.5 s.
std::optional<double> OggSeconds(const Bytes& b) {
    const std::vector<OggPage> pages = OggPages(b);
    if (pages.empty()) return std::nullopt;
    // The first packet begins right after the first page's segment table, whose length is the byte
    // at offset 26.
    const size_t packet = pages[0].at + 27 + b[pages[0].at + 26];
    // Packet type 1 followed by "vorbis" marks the identification header. The 16 bytes asked for
    // here cover the rate field read next, at bytes 12 to 15.
    if (packet + 16 > b.size() || b[packet] != 1 || !HasTag(b, packet + 1, "vorbis")) return std::nullopt;
    const uint32_t rate = Le32(b, packet + 12);
    const int64_t samples = pages.back().granule;
    // A stream cut off after its header pages has no samples counted yet, so a count of zero or
    // less means no length. This also turns away the -1 of a page without a finished packet.
    if (rate == 0 || samples <= 0) return std::nullopt;
    return double(samples) / rate;
}

// The content decides the format, not the file name. A buffer that starts as Ogg but is damaged is
// not tried as WAV.
std::optional<double> AudioSeconds(const Bytes& b) {
    if (HasTag(b, 0, "OggS")) return OggSeconds(b);
    if (auto wav = ParseWav(b)) return wav->Seconds();
    return std::nullopt;
}

// --- PNG: the IHDR chunk --------------------------------------------------------

struct PngInfo {
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};

std::optional<PngInfo> ParsePng(const Bytes& b) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 for length, 4 for type, 13 of
    // data and 4 of checksum. The size test must stay first, because the signature comparison and
    // the fixed offsets below rely on it. Neither the checksum nor the pixel data is looked at.
    if (b.size() < 33 || !std::equal(std::begin(signature), std::end(signature), b.begin()) || !HasTag(b, 12, "IHDR"))
        return std::nullopt;
    return PngInfo{Be32(b, 16), Be32(b, 20), b[24], b[25]};
}

// Declared width and height of an SVG source, in design units.
std::optional<std::pair<uint32_t, uint32_t>> SvgSize(const std::string& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Takes whole numbers in double quotes, with width before height in the same svg tag; "12.5"
    // or "12px" does not match. The space required before each name keeps an attribute such as
    // stroke-width from being taken for width. The raw string has its own delimiter because the
    // pattern contains a bracket followed by a quote.
    static const std::regex root(R"re(<svg\b[^>]*?\swidth="(\d+)"[^>]*?\sheight="(\d+)")re");
    std::smatch m;
    if (!std::regex_search(text, m, root)) return std::nullopt;
    return std::make_pair(uint32_t(std::stoul(m[1])), uint32_t(std::stoul(m[2])));
}

// --- scenes: every image sprite named anywhere in the tree or its prefabs -----

void CollectSprites(const Platform::OrderedJson& value, std::vector<std::string>& out) {
    if (value.is_object()) {
        if (auto image = value.find("image"); image != value.end() && image->is_object()) {
            if (auto sprite = image->find("sprite"); sprite != image->end() && sprite->is_string() &&
                                                     !sprite->get<std::string>().empty())
                out.push_back(sprite->get<std::string>());
        }
        // Goes into every member, not just known child lists, so images in nested nodes and
        // prefabs are found wherever they sit. Names are added in the order they are met, and a
        // sprite used twice is listed twice.
        for (const auto& member : value) CollectSprites(member, out);
    } else if (value.is_array()) {
        for (const auto& element : value) CollectSprites(element, out);
    }
}

// "scene file: sprite" for every named sprite that does not resolve to a PNG.
std::vector<std::string> MissingScenePictures(const std::string& folder) {
    std::vector<std::string> problems;
    std::error_code error;
    std::vector<fs::path> files;
    // The error-code forms report a file system failure through error instead of throwing, and the
    // loop ends at the first one.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is unspecified, and the tests compare the result with an exact list.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const Bytes bytes = ReadBytes(file.string());
        const auto scene = Platform::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!scene) {
            problems.push_back(file.filename().string() + ": not JSON");
            // The file has been reported, and the others are still checked.
            continue;
        }
        std::vector<std::string> sprites;
        CollectSprites(*scene, sprites);
        for (const std::string& sprite : sprites) {
            const auto found = Resources::Find(sprite);
            // A name that resolves is not enough: the file behind it must also have a PNG header.
            // Find searches the current resource roots, so the caller has to set them first, as
            // ShippedMediaTest does.
            if (!found || !ParsePng(ReadBytes(*found))) problems.push_back(file.filename().string() + ": " + sprite);
        }
    }
    return problems;
}

class ShippedMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are shared by the whole process, so the earlier ones are kept and put back
        // after the test. Otherwise later tests would look up their files in the shipped assets.
        saved_ = Resources::Roots();
        Resources::SetRoots({kAssets});
    }
    void TearDown() override { Resources::SetRoots(saved_); }

private:
    std::vector<std::string> saved_;
};

// --- the readers themselves -----------------------------------------------------

TEST(MediaHeaderTest, ReadsTheLengthOfKnownFiles) {
    const std::pair<const char*, double> cases[] = {{"tone.wav", 0.25}, {"tone.ogg", 0.5}};
    for (const auto& [file, seconds] : cases) {
        const auto length = AudioSeconds(ReadBytes(kFixtures + "/" + file));
        ASSERT_TRUE(length.has_value()) << file;
        EXPECT_NEAR(*length, seconds, 1e-6) << file;
    }
}

TEST(MediaHeaderTest, RejectsDamagedFiles) {
    const Bytes wav = ReadBytes(kFixtures + "/tone.wav");
    const Bytes ogg = ReadBytes(kFixtures + "/tone.ogg");
    ASSERT_TRUE(AudioSeconds(wav) && AudioSeconds(ogg));
    const std::vector<OggPage> pages = OggPages(ogg);
    // The cases below use pages[1] as the end of the headers, and a third page shows that the cut
    // really takes something away.
    ASSERT_GE(pages.size(), 3u);

    // Both helpers take the buffer by value, so every case damages its own copy and the originals
    // stay whole for the next one.
    auto cut = [](Bytes b, size_t size) { b.resize(size); return b; };
    auto poke = [](Bytes b, size_t at, unsigned char value) { b[at] = value; return b; };
    // The WAV offsets follow the plain layout with the format chunk first: its body starts at 20
    // with the format code, the rate is at 24 to 27, and a 16-byte body ends at 36, before the
    // data chunk. Cutting the Ogg file to 20 bytes leaves less than one 27-byte page header. The
    // last case overwrites the "v" of "vorbis".
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"not audio", {'h', 'e', 'l', 'l', 'o'}},
        {"wav data chunk longer than the file", cut(wav, wav.size() / 2)},
        {"wav header only", cut(wav, 36)},
        {"wav with sample rate 0", poke(poke(poke(poke(wav, 24, 0), 25, 0), 26, 0), 27, 0)},
        {"wav that is not PCM", poke(wav, 20, 3)},
        {"ogg with only its header pages", cut(ogg, pages[1].at + pages[1].size)},
        {"ogg torn inside its first page", cut(ogg, 20)},
        {"ogg that is not vorbis", poke(ogg, pages[0].at + 27 + ogg[pages[0].at + 26] + 1, 'x')},
    };
    for (const auto& c : cases) EXPECT_FALSE(AudioSeconds(c.bytes).has_value()) << c.what;
}

TEST(MediaHeaderTest, ReadsPngSizeAndRejectsOtherFiles) {
    const auto png = ParsePng(ReadBytes(kAssets + "/texture/cell_none.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 128u);
    EXPECT_EQ(png->height, 128u);
    EXPECT_FALSE(ParsePng(ReadBytes(kFixtures + "/tone.wav")).has_value());
    // The right first bytes but far fewer than 33, so the size test has to reject it.
    EXPECT_FALSE(ParsePng(Bytes{0x89, 'P', 'N', 'G'}).has_value());
}

// --- sounds -----------------------------------------------------------------------

TEST_F(ShippedMediaTest, EveryClipLoadsAndHasTheLengthItsUseNeeds) {
    // Ids are listed without a file extension, so a clip may change between WAV and Ogg without a
    // change here. The limits are in seconds and leave room for a new recording that still suits
    // the moment it is played in.
    const struct {
        const char* id;
        const char* folder;
        double minSeconds, maxSeconds;
    } clips[] = {
        {"Casual Funny Puzzle Music (loop)", "bgm", 60, 120}, // the looping tune
        {"DM-CGS-31", "sfx", 0.03, 0.3},                        // button tick
        {"guiro_1", "sfx", 0.1, 0.8},                           // popup opens
        {"drum_2", "sfx", 0.1, 0.8},                            // popup closes
        {"TaskDone2", "sfx", 0.3, 1.5},                         // right word, within the 1 s result
        {"DM-CGS-36", "sfx", 0.2, 1.0},                         // wrong word
        {"DM-CGS-45", "sfx", 1.0, 4.0},                         // stage-clear fanfare
        {"bonus_coin_1", "sfx", 0.2, 1.2},                      // coins spent or received
    };
    for (const auto& clip : clips) {
        const std::string path = std::string("sound/") + clip.folder + "/" + clip.id;
        const auto file = Resources::Find(path);
        // Find gives the real file name for the messages, while the length is measured on what
        // LoadBytes returns for the same path.
        ASSERT_TRUE(file.has_value()) << path;
        const auto bytes = Resources::LoadBytes(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        const auto seconds = AudioSeconds(*bytes);
        ASSERT_TRUE(seconds.has_value()) << *file << " is not a readable WAV or Ogg Vorbis file";
        EXPECT_GE(*seconds, clip.minSeconds) << path;
        EXPECT_LE(*seconds, clip.maxSeconds) << path;
    }
}

TEST_F(ShippedMediaTest, EffectsAreNeitherClippedNorNearSilent) {
    std::error_code error;
    int checked = 0;
    for (fs::directory_iterator it(kAssets + "/sound/sfx", error), end; !error && it != end; it.increment(error)) {
        // Peaks are read from raw samples, which this file can do for WAV but not for Ogg.
        if (it->path().extension() != ".wav") continue;
        const Bytes bytes = ReadBytes(it->path().string());
        const auto wav = ParseWav(bytes);
        ASSERT_TRUE(wav.has_value()) << it->path();
        // Decibels relative to full scale: a peak of 32768 is 0 dB and 3277 is about -20 dB. The
        // floor of 1 keeps a silent file away from the logarithm of zero; it comes out near -90 dB
        // and fails the loudness check below.
        const double peakDb = 20 * std::log10(std::max(1, WavPeak(bytes, *wav)) / 32768.0);
        EXPECT_LT(peakDb, -0.5) << it->path() << " touches full scale";
        EXPECT_GT(peakDb, -20.0) << it->path() << " is too quiet to hear over the music";
        ++checked;
    }
    // Without this a missing or empty folder would pass, as the loop would have nothing to check.
    // Seven is the number of effects in the clip table above.
    EXPECT_GE(checked, 7);
}

// Small speakers give little below 1 kHz: the popup-close thump must carry a
// bright part of its own to be heard on them.
TEST_F(ShippedMediaTest, PopupCloseCarriesSoundAboveOneKilohertz) {
    const Bytes bytes = ReadBytes(kAssets + "/sound/sfx/drum_2.wav");
    const auto wav = ParseWav(bytes);
    ASSERT_TRUE(wav.has_value());
    EXPECT_GT(EnergyShareAbove(bytes, *wav, 1000), 0.10);
    // The filter itself: a low hum has next to nothing above 1 kHz.
    const Bytes hum = ReadBytes(kFixtures + "/tone.wav");
    // The same threshold is used from the other side: if the filter let low sound through, the
    // check on the popup clip would pass for the wrong reason.
    const auto humWav = ParseWav(hum);
    ASSERT_TRUE(humWav.has_value());
    EXPECT_LT(EnergyShareAbove(hum, *humWav, 1000), 0.10);
}

// --- pictures ---------------------------------------------------------------------

TEST_F(ShippedMediaTest, EveryPictureTheScreensUseIsAnEightBitColourPng) {
    const char* const pictures[] = {
        // board cells: the five states, the cursor, the coin on and off the current word
        "cell_none", "cell_question", "cell_focus", "cell_focus_mark", "cell_select", "cell_done", "cell_coin",
        "cell_coin_bg", "board_frame",
        // in-game screen
        "answer_on", "answer_off", "btn_hint", "btn_undo", "btn_exit", "btn_report", "tab_on", "tab_off",
        "result_right", "result_wrong", "clue_panel", "icon_clock",
        // top HUD
        "hud_bar", "icon_coin", "icon_hint", "mission_mark",
        // title screen
        "bg_main", "title_logo", "post_new", "post_played", "post_off", "btn_play", "btn_replay", "icon_sound_on",
        "icon_sound_off", "icon_noads", "icon_mail", "badge_new", "icon_shop", "icon_option", "icon_daily_bonus",
        "icon_ranking", "icon_achievement", "loading_spinner",
        // popups, shop, option, language, inbox
        "popup_frame", "popup_frame_small", "popup_frame_plain", "ribbon", "btn_close", "btn_green", "btn_orange", "btn_blue", "btn_grey",
        "toggle_on", "toggle_off", "icon_check", "shop_coins_small", "shop_coins_big", "icon_ad", "icon_share",
        "msg_cell", "icon_gift", "icon_accept",
        // the share picture
        "app_icon_share",
    };
    for (const char* name : pictures) {
        const std::string path = std::string("texture/") + name;
        const auto file = Resources::Find(path);
        ASSERT_TRUE(file.has_value()) << path;
        const auto png = ParsePng(ReadBytes(*file));
        ASSERT_TRUE(png.has_value()) << *file << " is not a PNG";
        EXPECT_EQ(png->bitDepth, 8) << *file;
        // PNG colour type 6 is RGB with alpha and 2 is plain RGB. Palette and greyscale files fail
        // here.
        EXPECT_TRUE(png->colourType == 6 || png->colourType == 2) << *file << " should be RGBA (or RGB when opaque)";
        EXPECT_GE(std::min(png->width, png->height), 32u) << *file;
        EXPECT_LE(std::max(png->width, png->height), 2560u) << *file;
    }
}

// First compares the two sets of names in both directions, so neither a picture without a source
// nor a source without a picture gets by, and then compares sizes pair by pair.
TEST_F(ShippedMediaTest, EveryPngIsItsSourceDrawnAtTwiceItsSize) {
    const std::string textures = kAssets + "/texture";
    std::set<std::string> sources, renders;
    std::error_code error;
    for (fs::directory_iterator it(textures + "/src", error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".svg") sources.insert(it->path().stem().string());
    for (fs::directory_iterator it(textures, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".png") renders.insert(it->path().stem().string());
    // With no sources found, the loops over them would pass without checking a thing.
    ASSERT_FALSE(sources.empty());
    for (const std::string& name : renders)
        EXPECT_TRUE(sources.count(name)) << name << ".png has no source src/" << name << ".svg";
    for (const std::string& name : sources)
        EXPECT_TRUE(renders.count(name)) << "src/" << name << ".svg is not rendered (run tools/make-textures)";
    for (const std::string& name : sources) {
        const auto size = SvgSize(textures + "/src/" + name + ".svg");
        ASSERT_TRUE(size.has_value()) << name << ".svg has no width and height";
        const auto png = ParsePng(ReadBytes(textures + "/" + name + ".png"));
        if (!png) continue; // reported above
        // SVG units are doubled, so the 128-pixel cell_none.png needs a source declared as 64 by
        // 64. A changed source size that was not rendered again shows up here.
        EXPECT_EQ(png->width, 2 * size->first) << name;
        EXPECT_EQ(png->height, 2 * size->second) << name;
    }
}

TEST_F(ShippedMediaTest, ScenePictureCheckNamesEachMissingSprite) {
    // Tests the check itself on small fixtures, so that an empty result for the real scenes means
    // something.
    EXPECT_EQ(MissingScenePictures(kFixtures + "/scenes_ok"), std::vector<std::string>{});
    EXPECT_EQ(MissingScenePictures(kFixtures + "/scenes_missing"),
              (std::vector<std::string>{"popup.json: texture/icon_missing_gift", "popup.json: texture/btn_close_old"}));
}

TEST_F(ShippedMediaTest, EveryPictureASceneNamesExists) {
    EXPECT_EQ(MissingScenePictures(kAssets + "/scenes"), std::vector<std::string>{});
}

} // namespace
