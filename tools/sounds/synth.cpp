// Synthesises the game's music and sound effects as 16-bit PCM WAV files.
// Everything is computed from the score and the instrument recipes below; the
// only noise source is a fixed-seed generator, so two runs give the same bytes.
//
// Usage: synth [--levels] OUT_DIR
//          writes OUT_DIR/music.wav (stereo, seamless loop) and one WAV per effect;
//          --levels prints the loudness of each part of the music
//        synth --ogg-serial FILE.ogg   gives the stream a fixed serial number
//        synth --check-loop FILE.wav   fails when the loop point jumps
//
// The music is mixed into a circular buffer: a note or reverb tail that runs
// past the end continues at the start, so the last sample leads straight into
// the first and the loop has no seam.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<float>;

struct Stereo {
    Mono l, r;
    explicit Stereo(size_t n) : l(n, 0.f), r(n, 0.f) {}
    size_t size() const { return l.size(); }
};

// xorshift32 with a fixed seed per use: reproducible noise.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.f - 1.f;
    }
};

// RBJ biquad.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    enum Kind { LowPass, HighPass, BandPass };
    Biquad(Kind kind, double hz, double q) {
        double w = 2 * kPi * hz / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
        double n0, n1, n2;
        switch (kind) {
        case LowPass: n0 = (1 - c) / 2; n1 = 1 - c; n2 = (1 - c) / 2; break;
        case HighPass: n0 = (1 + c) / 2; n1 = -(1 + c); n2 = (1 + c) / 2; break;
        default: n0 = a; n1 = 0; n2 = -a; break;
        }
        double d0 = 1 + a;
        b0 = n0 / d0; b1 = n1 / d0; b2 = n2 / d0; a1 = -2 * c / d0; a2 = (1 - a) / d0;
    }
    float operator()(float x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
};

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Attack, then the note's own shape, then a short release after `len`.
double Gate(double t, double attack, double len, double release) {
    double g = t < attack ? t / attack : 1.0;
    if (t > len) g *= std::exp(-(t - len) / release);
    return g;
}

// Sum of sine partials {ratio, level, decay seconds}; partials above 16 kHz dropped.
struct Partial { double ratio, level, decay; };
Mono Partials(double hz, double seconds, const std::vector<Partial>& parts, double attack,
              double len, double release) {
    Mono out(Samples(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate, v = 0;
        for (const auto& p : parts) {
            if (hz * p.ratio > 16000) continue;
            v += p.level * std::exp(-t / p.decay) * std::sin(2 * kPi * hz * p.ratio * t);
        }
        out[i] = static_cast<float>(v * Gate(t, attack, len, release));
    }
    return out;
}

// ---------------------------------------------------------------- instruments

Mono Marimba(double hz, double len) {
    return Partials(hz, std::min(len + 0.5, 1.4),
                    {{1.0, 1.0, 0.42}, {3.93, 0.28, 0.09}, {9.2, 0.06, 0.03}}, 0.002, len + 0.25,
                    0.08);
}

Mono Glockenspiel(double hz, double) {
    return Partials(hz, 2.4, {{1.0, 1.0, 0.6}, {2.76, 0.25, 0.25}, {5.40, 0.10, 0.1}, {8.93, 0.04, 0.05}},
                    0.001, 1.7, 0.15);
}

// A soft whistled lead: sine with a little breath and a vibrato that grows in.
Mono Whistle(double hz, double len) {
    Mono out(Samples(len + 0.12));
    Noise noise(0x5eed1u + static_cast<uint32_t>(hz));
    Biquad breath(Biquad::BandPass, hz * 2, 2.0);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double depth = 0.006 * std::clamp((t - 0.12) / 0.25, 0.0, 1.0);
        double f = hz * (1 + depth * std::sin(2 * kPi * 5.3 * t));
        phase += 2 * kPi * f / kRate;
        double v = std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.03 * std::sin(3 * phase);
        v += 0.04 * breath(noise.next());
        out[i] = static_cast<float>(v * Gate(t, 0.03, len, 0.04) * (0.85 + 0.15 * std::exp(-t / 0.2)));
    }
    return out;
}

// Karplus-Strong pluck: a pizzicato string.
Mono Pluck(double hz, double len) {
    Mono out(Samples(std::min(len + 0.4, 1.2)));
    size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kRate / hz)));
    Noise noise(0x9a1bu + static_cast<uint32_t>(period));
    std::vector<float> ring(period);
    Biquad soften(Biquad::LowPass, std::min(hz * 6, 9000.0), 0.7);
    for (auto& s : ring) s = soften(noise.next());
    size_t at = 0;
    float prev = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        float cur = ring[at];
        float avg = 0.5f * (cur + prev) * 0.996f;
        prev = cur;
        ring[at] = avg;
        at = (at + 1) % period;
        out[i] = static_cast<float>(cur * Gate(t, 0.001, len + 0.1, 0.06));
    }
    return out;
}

// FM electric piano for the off-beat chords.
Mono EPiano(double hz, double len) {
    Mono out(Samples(len + 0.3));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double index = 1.6 * std::exp(-t / 0.2) + 0.25;
        double v = std::sin(2 * kPi * hz * t + index * std::sin(2 * kPi * hz * t));
        v += 0.12 * std::exp(-t / 0.02) * std::sin(2 * kPi * hz * 7 * t);
        out[i] = static_cast<float>(v * std::exp(-t / 0.7) * Gate(t, 0.003, len, 0.05));
    }
    return out;
}

// Warm pad: detuned triangles made of their first odd harmonics, slow swell.
Mono Pad(double hz, double len) {
    Mono out(Samples(len + 1.6));
    const double detune[] = {-0.0035, 0.0, 0.0035};
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate, v = 0;
        for (double d : detune)
            for (int h = 1; h <= 7; h += 2) {
                double sign = (h % 4 == 1) ? 1 : -1;
                v += sign * std::sin(2 * kPi * hz * (1 + d) * h * t + d * 400) / (h * h);
            }
        double swell = 0.85 + 0.15 * std::sin(2 * kPi * 0.5 * t);
        out[i] = static_cast<float>(v / 3 * swell * Gate(t, 0.35, len, 0.35));
    }
    return out;
}

// Round plucked bass with a touch of drive.
Mono Bass(double hz, double len) {
    Mono out(Samples(len + 0.15));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * hz * (1 + 0.03 * std::exp(-t / 0.015)) / kRate;
        double v = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        double env = 0.6 + 0.4 * std::exp(-t / 0.12);
        out[i] = static_cast<float>(std::tanh(1.4 * v) * env * Gate(t, 0.004, len, 0.03));
    }
    return out;
}

Mono Kick() {
    Mono out(Samples(0.6));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * (48 + 110 * std::exp(-t / 0.03)) / kRate;
        double v = std::sin(phase) * std::exp(-t / 0.13) + 0.25 * std::exp(-t / 0.003);
        out[i] = static_cast<float>(v * Gate(t, 0.001, 1, 1));
    }
    return out;
}

Mono Clap(uint32_t seed) {
    Mono out(Samples(0.3));
    Noise noise(seed);
    Biquad band(Biquad::BandPass, 1400, 0.9);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // three quick hand hits, then the room
        double env = 0;
        for (double at : {0.0, 0.011, 0.022})
            if (t >= at) env = std::max(env, std::exp(-(t - at) / 0.006));
        if (t >= 0.022) env = std::max(env, 0.7 * std::exp(-(t - 0.022) / 0.07));
        double v = band(noise.next()) * 2.2 + 0.2 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.03);
        out[i] = static_cast<float>(v * env);
    }
    return out;
}

Mono Hat(bool open, uint32_t seed) {
    Mono out(Samples(open ? 0.6 : 0.12));
    Noise noise(seed);
    Biquad high(Biquad::HighPass, 7500, 0.7), high2(Biquad::HighPass, 7500, 0.7);
    double decay = open ? 0.11 : 0.018;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        out[i] = static_cast<float>(high2(high(noise.next())) * std::exp(-t / decay) * Gate(t, 0.0005, 9, 1));
    }
    return out;
}

Mono Shaker(uint32_t seed) {
    Mono out(Samples(0.12));
    Noise noise(seed);
    Biquad band(Biquad::BandPass, 5200, 1.2);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) / 0.02);
        out[i] = static_cast<float>(band(noise.next()) * env * 2);
    }
    return out;
}

Mono Splash(uint32_t seed) {
    Mono out(Samples(3.0));
    Noise noise(seed);
    Biquad high(Biquad::HighPass, 4500, 0.6), low(Biquad::LowPass, 12000, 0.6);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        out[i] = static_cast<float>(low(high(noise.next())) * std::exp(-t / 0.55) * Gate(t, 0.002, 9, 1));
    }
    return out;
}

// ---------------------------------------------------------------- mixing

// Adds `v` at time t with equal-power panning (-1 left .. 1 right); wraps
// around the end of the buffer when `wrap`. The last 15 ms of every voice fade
// out, so a voice cut short never clicks.
void MixAt(Stereo& out, double t, const Mono& v, double gain, double pan, bool wrap = true) {
    double gl = gain * std::cos((pan + 1) * kPi / 4), gr = gain * std::sin((pan + 1) * kPi / 4);
    size_t n = out.size(), at = Samples(t), fade = std::min(v.size(), Samples(0.015));
    for (size_t i = 0; i < v.size(); ++i) {
        size_t k = at + i;
        if (k >= n) {
            if (!wrap) break;
            k %= n;
        }
        double x = v[i];
        if (i + fade >= v.size()) x *= double(v.size() - i) / double(fade + 1);
        out.l[k] += static_cast<float>(x * gl);
        out.r[k] += static_cast<float>(x * gr);
    }
}

// Freeverb-style room. With `circular`, the input is run through twice and the
// second pass kept, so the tail of the end rings into the start.
Stereo Reverb(const Stereo& in, double room, double damp, bool circular) {
    const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int allpasses[] = {556, 441, 341, 225};
    Stereo out(in.size());
    for (int side = 0; side < 2; ++side) {
        int spread = side ? 23 : 0;
        const Mono& x = side ? in.r : in.l;
        Mono& y = side ? out.r : out.l;
        std::vector<std::vector<float>> cb, ab;
        std::vector<float> store(8, 0.f);
        for (int c : combs) cb.emplace_back(c + spread, 0.f);
        for (int a : allpasses) ab.emplace_back(a + spread, 0.f);
        std::vector<size_t> ci(8, 0), ai(4, 0);
        size_t n = x.size(), passes = circular ? 2 : 1;
        for (size_t pass = 0; pass < passes; ++pass)
            for (size_t i = 0; i < n; ++i) {
                float input = x[i] * 0.015f, acc = 0;
                for (size_t c = 0; c < cb.size(); ++c) {
                    float o = cb[c][ci[c]];
                    store[c] = static_cast<float>(o * (1 - damp) + store[c] * damp);
                    cb[c][ci[c]] = static_cast<float>(input + store[c] * room);
                    ci[c] = (ci[c] + 1) % cb[c].size();
                    acc += o;
                }
                for (size_t a = 0; a < ab.size(); ++a) {
                    float b = ab[a][ai[a]];
                    ab[a][ai[a]] = acc + b * 0.5f;
                    acc = b - acc;
                    ai[a] = (ai[a] + 1) % ab[a].size();
                }
                if (pass + 1 == passes) y[i] = acc;
            }
    }
    return out;
}

void AddInto(Stereo& out, const Stereo& add, double gain) {
    for (size_t i = 0; i < out.size(); ++i) {
        out.l[i] += static_cast<float>(add.l[i] * gain);
        out.r[i] += static_cast<float>(add.r[i] * gain);
    }
}

double Peak(const Stereo& s) {
    double p = 0;
    for (size_t i = 0; i < s.size(); ++i) p = std::max({p, std::fabs(double(s.l[i])), std::fabs(double(s.r[i]))});
    return p;
}

// Loudest RMS over windows of `window` seconds, both channels.
double LoudestRms(const Stereo& s, double window) {
    size_t w = std::max<size_t>(1, Samples(window)), n = s.size();
    double best = 0;
    for (size_t start = 0; start < n; start += w / 4) {
        double sum = 0;
        size_t end = std::min(n, start + w);
        for (size_t i = start; i < end; ++i) sum += s.l[i] * s.l[i] + s.r[i] * s.r[i];
        best = std::max(best, std::sqrt(sum / (2.0 * w)));
        if (end == n) break;
    }
    return best;
}

double Db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }
double Gain(double db) { return std::pow(10.0, db / 20); }

// Scales to the loudness target (loudest window RMS in dBFS), but never past
// the peak ceiling.
void Normalise(Stereo& s, double targetDb, double window, double ceilingDb) {
    double g = std::min(Gain(targetDb) / LoudestRms(s, window), Gain(ceilingDb) / Peak(s));
    for (size_t i = 0; i < s.size(); ++i) { s.l[i] *= float(g); s.r[i] *= float(g); }
}

// Smooth limiter for the odd drum peak above `knee` (linear), up to `ceiling`.
void SoftLimit(Stereo& s, double knee, double ceiling) {
    auto f = [&](float x) {
        double a = std::fabs(x);
        if (a <= knee) return x;
        double room = ceiling - knee;
        double y = knee + room * std::tanh((a - knee) / room);
        return static_cast<float>(x < 0 ? -y : y);
    };
    for (size_t i = 0; i < s.size(); ++i) { s.l[i] = f(s.l[i]); s.r[i] = f(s.r[i]); }
}

bool WriteWav(const std::string& path, const Stereo& s, bool stereo) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { f.put(char(v & 0xff)); f.put(char(v >> 8)); };
    uint16_t channels = stereo ? 2 : 1;
    uint32_t bytes = uint32_t(s.size()) * channels * 2;
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVEfmt ", 8); u32(16); u16(1); u16(channels);
    u32(kRate); u32(kRate * channels * 2); u16(uint16_t(channels * 2)); u16(16);
    f.write("data", 4); u32(bytes);
    auto pcm = [&](float x) { u16(uint16_t(int16_t(std::lround(std::clamp(x, -1.f, 1.f) * 32767)))); };
    for (size_t i = 0; i < s.size(); ++i) {
        if (stereo) { pcm(s.l[i]); pcm(s.r[i]); }
        else pcm(0.5f * (s.l[i] + s.r[i]));
    }
    return bool(f);
}

// ---------------------------------------------------------------- the score

// "C#5", "Bb3" -> MIDI number; "r" -> -1.
int NoteNumber(std::string_view name) {
    if (name == "r") return -1;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int n = steps[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') { ++n; ++i; } else if (name[i] == 'b') { --n; ++i; }
    return n + 12 * (std::stoi(std::string(name.substr(i))) + 1);
}

struct Note { double at, len; int midi; }; // positions in eighth notes

// "G4:1 C5:1 E5:2 | ..." where each duration is in eighths; every bar must add
// up to eight eighths, so a typo in the score stops the build.
std::vector<Note> Line(std::string_view text, int firstBar) {
    std::vector<Note> notes;
    double pos = firstBar * 8.0, barStart = pos;
    int bar = firstBar;
    auto checkBar = [&] {
        if (pos - barStart != 8.0) {
            std::fprintf(stderr, "synth: bar %d holds %.1f eighths\n", bar + 1, pos - barStart);
            std::exit(1);
        }
        barStart = pos;
        ++bar;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') { ++i; continue; }
        size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view token = text.substr(i, end - i);
        i = end;
        if (token == "|") { checkBar(); continue; }
        size_t colon = token.find(':');
        double len = std::stod(std::string(token.substr(colon + 1)));
        int midi = NoteNumber(token.substr(0, colon));
        if (midi >= 0) notes.push_back({pos, len, midi});
        pos += len;
    }
    checkBar();
    return notes;
}

struct Chord { std::string name; int bass; std::vector<int> voicing; };

const Chord& ChordNamed(std::string_view name) {
    static const std::vector<Chord> chords = {
        {"C", 48, {60, 64, 67}}, {"G", 43, {59, 62, 67}}, {"Am", 45, {60, 64, 69}},
        {"F", 41, {60, 65, 69}}, {"Em", 40, {59, 64, 67}}, {"Dm", 50, {62, 65, 69}},
    };
    for (const auto& c : chords) if (c.name == name) return c;
    std::fprintf(stderr, "synth: unknown chord %.*s\n", int(name.size()), name.data());
    std::exit(1);
}

// One bar of the harmony: one chord or two (half a bar each).
std::vector<std::vector<std::string>> Bars(std::string_view text) {
    std::vector<std::vector<std::string>> bars(1);
    std::string word;
    for (char c : std::string(text) + " ") {
        if (c == ' ') {
            if (word == "|") bars.emplace_back();
            else if (!word.empty()) bars.back().push_back(word);
            word.clear();
        } else word += c;
    }
    return bars;
}

struct Song {
    double bpm = 120, swing = 0.56;
    int bars = 32;
    // eighth-note position -> seconds, with swung off-beats
    double Time(double eighths) const {
        double beat = std::floor(eighths / 2), r = eighths - 2 * beat;
        double inBeat = r <= 1 ? r * swing : swing + (r - 1) * (1 - swing);
        return (beat + inBeat) * 60 / bpm;
    }
    double Length(const Note& n) const { return Time(n.at + n.len) - Time(n.at); }
    double Seconds() const { return Time(bars * 8.0); }
};

// Per-part RMS of the mix, printed by `synth --levels` to balance the parts.
bool g_printLevels = false;

Stereo Music() {
    const Song song;
    const size_t length = Samples(song.Seconds());
    std::vector<std::pair<std::string, Stereo>> parts;
    auto part = [&](const std::string& name) -> Stereo& {
        for (auto& p : parts) if (p.first == name) return p.second;
        parts.emplace_back(name, Stereo(length));
        return parts.back().second;
    };
    Stereo send(length);

    // A (bars 1-8) marimba, B (9-16) whistle, A' (17-24) marimba + glockenspiel,
    // C (25-32) pizzicato bridge that climbs back into A.
    const char* harmony =
        "C | G | Am | F | C | G | F G | C | "
        "F | G | Em | Am | Dm | G | C Am | Dm G | "
        "C | G | Am | F | C | G | F G | C | "
        "Am | F | C | G | Am | F | Dm | G";
    const char* tuneA =
        "G4:1 C5:1 E5:2 G5:2 E5:1 C5:1 | D5:2 B4:1 D5:1 G5:2 r:2 | C5:1 E5:1 A5:2 G5:1 E5:1 C5:2 | "
        "F5:2 E5:1 D5:1 C5:2 A4:2 | G4:1 C5:1 E5:2 G5:2 A5:1 G5:1 | F5:2 D5:1 B4:1 D5:2 G5:2 | "
        "A5:1 G5:1 F5:1 A5:1 G5:2 D5:1 B4:1 | C5:3 E5:1 G5:2 r:2";
    const char* tuneB =
        "A5:3 G5:1 F5:2 C5:2 | B4:1 D5:1 G5:3 F5:1 D5:2 | E5:1 G5:1 B5:3 A5:1 G5:2 | "
        "A5:2 E5:2 C5:2 E5:2 | F5:2 A5:2 D6:2 C6:1 A5:1 | B5:3 A5:1 G5:2 D5:2 | "
        "E5:2 G5:2 A5:2 C6:2 | D6:2 A5:2 B5:2 G5:1 r:1";
    const char* tuneC =
        "A4:1 r:1 C5:1 r:1 E5:1 r:1 A5:2 | G5:1 F5:1 r:1 C5:1 A4:2 r:2 | "
        "G4:1 r:1 C5:1 r:1 E5:1 r:1 G5:2 | A5:1 G5:1 r:1 D5:1 B4:2 r:2 | "
        "C5:1 E5:1 A5:1 E5:1 C6:2 B5:1 A5:1 | A5:2 G5:1 F5:1 C5:2 F5:2 | "
        "F5:1 E5:1 D5:1 F5:1 A5:2 F5:2 | G5:2 B5:2 D6:3 r:1";

    auto play = [&](const std::vector<Note>& notes, const std::function<Mono(double, double)>& instrument,
                    double gain, double pan, double wet, int transpose) {
        for (const auto& n : notes) {
            Mono v = instrument(Midi(n.midi + transpose), song.Length(n));
            MixAt(part("lead"), song.Time(n.at), v, gain, pan);
            MixAt(send, song.Time(n.at), v, gain * wet, pan);
        }
    };
    play(Line(tuneA, 0), Marimba, 0.50, -0.1, 0.35, 0);
    play(Line(tuneB, 8), Whistle, 0.30, 0.1, 0.45, 0);
    play(Line(tuneA, 16), Marimba, 0.50, -0.1, 0.35, 0);
    play(Line(tuneA, 16), Glockenspiel, 0.10, 0.35, 0.5, 12);
    play(Line(tuneC, 24), Pluck, 0.55, -0.05, 0.4, 0);
    play(Line(tuneC, 28), Marimba, 0.16, 0.3, 0.4, -12);

    auto bars = Bars(harmony);
    for (int bar = 0; bar < song.bars; ++bar) {
        const auto& names = bars[size_t(bar)];
        double at = bar * 8.0;
        bool bridge = bar >= 24, verseB = bar >= 8 && bar < 16;
        // bass: root on the beat, fifth on beat three, octave pickup
        const Chord& first = ChordNamed(names[0]);
        const Chord& second = ChordNamed(names.back());
        auto bass = [&](double pos, double len, int midi, double gain) {
            Note n{at + pos, len, midi};
            MixAt(part("bass"), song.Time(n.at), Bass(Midi(midi), song.Length(n)), gain, 0.0);
        };
        bass(0, 1.6, first.bass, 0.42);
        if (names.size() == 1) {
            int fifth = first.bass + 7 <= 52 ? first.bass + 7 : first.bass - 5;
            bass(4, 1.6, fifth, 0.38);
            if (!bridge || bar >= 28) bass(7, 0.8, first.bass + 12, 0.22);
        } else {
            bass(4, 1.6, second.bass, 0.40);
            bass(6, 1.2, second.bass + 7 <= 52 ? second.bass + 7 : second.bass - 5, 0.32);
        }
        // off-beat chords: the "pah" of the bounce
        std::vector<double> stabs = {2, 6};
        if (verseB || bar >= 28) stabs.push_back(7);
        for (double s : stabs) {
            const Chord& c = s < 4 ? first : second;
            for (size_t v = 0; v < c.voicing.size(); ++v) {
                Note n{at + s, 0.55, c.voicing[v]};
                Mono tone = EPiano(Midi(c.voicing[v]), song.Length(n));
                double pan = -0.3 + 0.3 * double(v);
                MixAt(part("chords"), song.Time(n.at), tone, s == 7 ? 0.17 : 0.26, pan);
                MixAt(send, song.Time(n.at), tone, 0.08, pan);
            }
        }
        // pad under B, A' and the bridge
        if (bar >= 8) {
            for (size_t half = 0; half < names.size(); ++half) {
                const Chord& c = ChordNamed(names[half]);
                double pos = at + 8.0 * double(half) / double(names.size());
                Note n{pos, 8.0 / double(names.size()), 0};
                for (size_t v = 0; v < c.voicing.size(); ++v) {
                    Mono tone = Pad(Midi(c.voicing[v] - 12 + (v == 0 ? 12 : 0)), song.Length(n));
                    MixAt(part("pad"), song.Time(pos), tone, 0.06, -0.5 + 0.5 * double(v));
                    MixAt(send, song.Time(pos), tone, 0.05, -0.5 + 0.5 * double(v));
                }
            }
        }
        // drums
        uint32_t seed = 1000u + uint32_t(bar) * 64u;
        bool light = bridge && bar < 28;
        MixAt(part("kick"), song.Time(at), Kick(), 0.62, 0);
        if (!light) MixAt(part("kick"), song.Time(at + 4), Kick(), 0.55, 0);
        if (verseB && bar % 2 == 1) MixAt(part("kick"), song.Time(at + 7), Kick(), 0.35, 0);
        if (!light) {
            for (double c : {2.0, 6.0}) {
                Mono clap = Clap(seed + uint32_t(c));
                MixAt(part("clap"), song.Time(at + c), clap, 0.55, 0.1);
                MixAt(send, song.Time(at + c), clap, 0.20, 0.1);
            }
        }
        for (int e = 0; e < 8; ++e) {
            bool openHat = e == 7 && bar % 4 == 3 && !light;
            MixAt(part("hats"), song.Time(at + e), Hat(openHat, seed + 10u + uint32_t(e)),
                  openHat ? 0.14 : (e % 2 ? 0.17 : 0.10), 0.35);
        }
        for (int s = 0; s < 16; ++s)
            MixAt(part("shaker"), song.Time(at + s * 0.5), Shaker(seed + 30u + uint32_t(s)), s % 2 ? 0.05 : 0.09, -0.4);
        if (bar == 0 || bar == 8 || bar == 16 || bar == 28) {
            Mono splash = Splash(seed + 60u);
            MixAt(part("splash"), song.Time(at), splash, 0.10, 0.25);
            MixAt(send, song.Time(at), splash, 0.10, 0.25);
        }
        if (bar == 31) // a roll of claps that swells into the top of the loop
            for (int s = 8; s < 16; ++s)
                MixAt(part("clap"), song.Time(at + s * 0.5), Clap(seed + 40u + uint32_t(s)), 0.14 + 0.035 * (s - 8), 0.1);
    }

    part("reverb") = Reverb(send, 0.80, 0.35, true);
    Stereo dry(length);
    for (const auto& [name, bus] : parts) {
        AddInto(dry, bus, 1.0);
        if (g_printLevels) std::printf("  %-8s rms %6.1f dBFS\n", name.c_str(), Db(LoudestRms(bus, song.Seconds())));
    }
    // 6 dB under the effects' level, so a word's chime is never lost in the tune.
    Normalise(dry, -22.5, song.Seconds(), -1.0);
    SoftLimit(dry, 0.70, 0.89);
    return dry;
}

// ---------------------------------------------------------------- effects

Stereo FromMono(const Mono& m) {
    Stereo s(m.size());
    s.l = m;
    s.r = m;
    return s;
}

// Drops the silent tail, fades the last 5 ms so the effect ends on zero.
Stereo Finish(Stereo s, double targetDb) {
    Normalise(s, targetDb, 0.05, -1.0);
    size_t end = s.size();
    while (end > 1 && std::fabs(s.l[end - 1]) < Gain(-66)) --end;
    end = std::min(s.size(), end + Samples(0.01));
    s.l.resize(end);
    s.r.resize(end);
    size_t fade = std::min(end, Samples(0.005));
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        s.l[end - 1 - i] *= g;
        s.r[end - 1 - i] *= g;
    }
    return s;
}

// Soft wooden tick for every button press.
Stereo Tick() {
    Mono m(Samples(0.12));
    Noise noise(71);
    Biquad band(Biquad::BandPass, 3000, 1.5);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = 1500 + 400 * std::exp(-t / 0.004);
        double v = std::sin(2 * kPi * f * t) * std::exp(-t / 0.012) +
                   0.5 * std::sin(2 * kPi * 760 * t) * std::exp(-t / 0.02) +
                   0.4 * band(noise.next()) * std::exp(-t / 0.002);
        m[i] = float(v * Gate(t, 0.0005, 1, 1));
    }
    return Finish(FromMono(m), -21);
}

// Popup opens: a little scraped ratchet that rises into a bubbly pop.
Stereo PopupOpen() {
    Mono m(Samples(0.3));
    Noise noise(113);
    Biquad band(Biquad::BandPass, 3200, 3);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double v = 0;
        // six scrapes, closer and brighter as they go
        for (int k = 0; k < 6; ++k) {
            double at = 0.018 * k - 0.0008 * k * k;
            if (t >= at) v += std::exp(-(t - at) / 0.006) * (0.5 + 0.1 * k);
        }
        v *= band(noise.next());
        double popAt = 0.085;
        if (t >= popAt) {
            double u = t - popAt;
            double f = 520 + 600 * (1 - std::exp(-u / 0.035));
            v += 0.8 * std::sin(2 * kPi * f * u) * std::exp(-u / 0.06) * std::min(1.0, u / 0.004);
        }
        m[i] = float(v);
    }
    return Finish(FromMono(m), -19);
}

// Popup closes: a soft tom that drops in pitch, with a bright tap and a
// wooden overtone on top, so laptop and phone speakers (little below 1 kHz)
// still carry it.
Stereo PopupClose() {
    Mono m(Samples(0.35));
    Noise noise(97);
    Biquad tap(Biquad::BandPass, 2600, 2.5);
    double phase = 0, phase2 = 0, phase3 = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        phase += 2 * kPi * (150 + 110 * std::exp(-t / 0.04)) / kRate;
        phase2 += 2 * kPi * (700 - 300 * (1 - std::exp(-t / 0.05))) / kRate;
        phase3 += 2 * kPi * (1900 - 500 * (1 - std::exp(-t / 0.04))) / kRate;
        double v = std::sin(phase) * std::exp(-t / 0.09) + 0.35 * std::sin(phase2) * std::exp(-t / 0.045) +
                   0.8 * std::sin(phase3) * std::exp(-t / 0.035) + 3.0 * tap(noise.next()) * std::exp(-t / 0.012);
        m[i] = float(v * Gate(t, 0.002, 1, 1));
    }
    return Finish(FromMono(m), -19);
}

Mono Bell(double hz, double seconds, double decay) {
    return Partials(hz, seconds, {{1, 1, decay}, {2.0, 0.35, decay * 0.45}, {3.0, 0.15, decay * 0.25}, {4.2, 0.08, decay * 0.15}},
                    0.0015, seconds - 0.5, 0.1);
}

void Place(Stereo& s, double at, const Mono& v, double gain) { MixAt(s, at, v, gain, 0, false); }

// Right word: a quick rising bell arpeggio with a sparkle on top.
Stereo RightWord() {
    Stereo s(Samples(1.4));
    const int notes[] = {84, 88, 91}; // C6 E6 G6
    for (int k = 0; k < 3; ++k) Place(s, 0.065 * k, Bell(Midi(notes[k]), 1.2, 0.3 + 0.08 * k), 0.45);
    Place(s, 0.2, Bell(Midi(96), 1.0, 0.2), 0.16);
    return Finish(s, -15);
}

// Wrong word: two soft falling tones, rounded and quiet, not a buzzer.
Stereo WrongWord() {
    Stereo s(Samples(0.6));
    auto tone = [](double hz, double len, double bend) {
        Mono m(Samples(len + 0.1));
        double phase = 0;
        Biquad low(Biquad::LowPass, 1800, 0.7);
        for (size_t i = 0; i < m.size(); ++i) {
            double t = double(i) / kRate;
            phase += 2 * kPi * hz * (1 - bend * t / len) / kRate;
            double v = std::sin(phase) + 0.3 * std::sin(3 * phase) / 3 + 0.15 * std::sin(2 * phase);
            m[i] = float(low(float(v)) * Gate(t, 0.01, len, 0.04));
        }
        return m;
    };
    Place(s, 0.0, tone(Midi(64), 0.14, 0.0), 0.5);   // E4
    Place(s, 0.16, tone(Midi(60), 0.26, 0.06), 0.5); // C4, sagging
    return Finish(s, -17);
}

// A brass-like voice: harmonics whose brightness follows the attack.
Mono Brass(double hz, double len) {
    Mono m(Samples(len + 0.3));
    double phase = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double vib = 1 + 0.004 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0) * std::sin(2 * kPi * 5.5 * t);
        phase += 2 * kPi * hz * vib / kRate;
        double bright = 0.45 + 0.3 * std::min(1.0, t / 0.05) - 0.15 * std::min(1.0, t / 0.6);
        double v = 0;
        for (int h = 1; h <= 12 && hz * h < 14000; ++h) v += std::pow(bright, h - 1) * std::sin(h * phase) / h;
        m[i] = float(v * Gate(t, 0.02, len, 0.12));
    }
    return m;
}

// Stage clear: a rising call, a held major chord, bells and a splash.
Stereo StageClear() {
    Stereo s(Samples(3.4));
    const int call[] = {67, 72, 76}; // G4 C5 E5
    for (int k = 0; k < 3; ++k) MixAt(s, 0.14 * k, Brass(Midi(call[k]), 0.12), 0.33, 0, false);
    for (int note : {72, 76, 79, 84}) // C major, held
        MixAt(s, 0.42, Brass(Midi(note), 1.25), 0.22, (note - 78) / 12.0, false);
    MixAt(s, 0.42, Bass(Midi(48), 1.25), 0.3, 0, false);
    const int sparkle[] = {84, 88, 91, 96, 100};
    for (int k = 0; k < 5; ++k)
        MixAt(s, 0.45 + 0.07 * k, Glockenspiel(Midi(sparkle[k]), 0), 0.12, -0.4 + 0.2 * k, false);
    MixAt(s, 0.42, Splash(401), 0.12, 0.2, false);
    MixAt(s, 0.42, Kick(), 0.4, 0, false);
    Stereo wet = Reverb(s, 0.7, 0.4, false);
    AddInto(s, wet, 0.6);
    return Finish(s, -14);
}

// Coin: the classic two-step ding, with a glint.
Stereo Coin() {
    Stereo s(Samples(0.9));
    auto ding = [](double hz, double len, double decay) {
        Mono m(Samples(len));
        for (size_t i = 0; i < m.size(); ++i) {
            double t = double(i) / kRate, v = 0;
            for (int h = 1; h <= 7; h += 2) v += std::sin(2 * kPi * hz * h * t) / (h * 1.6);
            m[i] = float(v * std::exp(-t / decay) * Gate(t, 0.001, 10, 1));
        }
        return m;
    };
    Place(s, 0.0, ding(Midi(83), 0.075, 0.2), 0.4);  // B5
    Place(s, 0.07, ding(Midi(88), 0.8, 0.13), 0.4);  // E6
    Place(s, 0.09, Bell(Midi(100), 0.4, 0.1), 0.08);
    return Finish(s, -15);
}

// ---------------------------------------------------------------- file fix-ups

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

uint32_t OggCrc(const unsigned char* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t(p[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// The encoder picks a random stream serial; a fixed one keeps the committed
// file identical from run to run. Rewrites the serial and each page's CRC.
int FixOggSerial(const std::string& path) {
    auto bytes = ReadFile(path);
    size_t at = 0, pages = 0;
    while (at + 27 <= bytes.size() && std::equal(bytes.begin() + long(at), bytes.begin() + long(at) + 4, "OggS")) {
        size_t segments = bytes[at + 26], body = 0;
        if (at + 27 + segments > bytes.size()) break;
        for (size_t k = 0; k < segments; ++k) body += bytes[at + 27 + k];
        size_t len = 27 + segments + body;
        if (at + len > bytes.size()) break;
        const uint32_t serial = 0x574c4143u; // "WLAC"
        for (int k = 0; k < 4; ++k) bytes[at + 14 + size_t(k)] = (serial >> (8 * k)) & 0xff;
        for (int k = 0; k < 4; ++k) bytes[at + 22 + size_t(k)] = 0;
        uint32_t crc = OggCrc(&bytes[at], len);
        for (int k = 0; k < 4; ++k) bytes[at + 22 + size_t(k)] = (crc >> (8 * k)) & 0xff;
        at += len;
        ++pages;
    }
    if (at != bytes.size() || pages == 0) {
        std::fprintf(stderr, "synth: %s is not a clean Ogg stream\n", path.c_str());
        return 1;
    }
    return WriteFile(path, bytes) ? 0 : 1;
}

// Loop check on the decoded music (16-bit PCM WAV): the step from the last
// sample back to the first must be no bigger than an ordinary step inside it.
int CheckLoop(const std::string& path) {
    auto bytes = ReadFile(path);
    if (bytes.size() < 44) return 1;
    auto u16 = [&](size_t o) { return uint16_t(bytes[o] | (bytes[o + 1] << 8)); };
    size_t channels = u16(22), data = 12;
    while (data + 8 <= bytes.size() && !std::equal(bytes.begin() + long(data), bytes.begin() + long(data) + 4, "data"))
        data += 8 + (bytes[data + 4] | (bytes[data + 5] << 8) | (bytes[data + 6] << 16) | (size_t(bytes[data + 7]) << 24));
    data += 8;
    size_t frames = (bytes.size() - data) / (2 * channels);
    if (frames < 2) return 1;
    auto sample = [&](size_t frame, size_t ch) { return int16_t(u16(data + 2 * (frame * channels + ch))); };
    int worst = 0;
    std::vector<int> steps;
    for (size_t ch = 0; ch < channels; ++ch) {
        worst = std::max(worst, std::abs(sample(0, ch) - sample(frames - 1, ch)));
        for (size_t f = 1; f < frames; f += 7) steps.push_back(std::abs(sample(f, ch) - sample(f - 1, ch)));
    }
    std::sort(steps.begin(), steps.end());
    int typical = steps[steps.size() * 99 / 100];
    std::printf("loop seam step %d, 99th percentile step %d\n", worst, typical);
    return worst <= typical ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--ogg-serial") return FixOggSerial(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--check-loop") return CheckLoop(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--levels") {
        g_printLevels = true;
        ++argv;
        --argc;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: synth [--levels] OUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    struct Clip { const char* file; std::function<Stereo()> make; bool stereo; };
    const Clip clips[] = {
        {"music.wav", Music, true},        {"tick.wav", Tick, false},
        {"popup_open.wav", PopupOpen, false}, {"popup_close.wav", PopupClose, false},
        {"right.wav", RightWord, false},    {"wrong.wav", WrongWord, false},
        {"clear.wav", StageClear, true},   {"coin.wav", Coin, false},
    };
    for (const auto& clip : clips) {
        Stereo s = clip.make();
        std::string path = dir + "/" + clip.file;
        if (!WriteWav(path, s, clip.stereo)) {
            std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%-16s %6.2f s  peak %5.1f dBFS  loudest 50 ms %5.1f dBFS\n", clip.file,
                    double(s.size()) / kRate, Db(Peak(s)), Db(LoudestRms(s, 0.05)));
    }
    return 0;
}
