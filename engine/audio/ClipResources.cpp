/*
 * Teaches the shared clip cache to turn a name into a clip. LoadClip is installed during static
 * initialisation; when called it looks under the audio folder for the name with each extension,
 * and the first file that exists decides the result. A JSON description is computed through
 * ClipGenerator, while the other formats go to AudioClip::Load.
 */
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"

namespace nh {
namespace {

// {"version": 1, "kind": "Tone", "hz": 440, "seconds": 0.3, ...}: the generator's parameters by name.
std::shared_ptr<AudioClip> GenerateFromFile(const std::string& path, const std::string& name, std::string& error) {
    // Stays null unless the switch below is reached, so a document that fails earlier yields no
    // clip.
    std::shared_ptr<AudioClip> clip;
    ReadJsonFile(
        path,
        [&](const JsonReader& doc) {
            CheckDocumentVersion(doc);
            doc.OnlyKeys({"version", "kind", "seconds", "hz", "toHz", "wave", "amplitude", "lowPass", "seed", "count",
                          "burstSeconds", "interval", "envelope"});
            Envelope envelope;
            if (auto e = doc.Find("envelope")) {
                e->OnlyKeys({"attack", "decay", "sustain", "release"});
                // The present value serves as the fallback, so an envelope that names only some
                // keys keeps the struct's defaults for the rest.
                envelope.attack = e->Float("attack", envelope.attack, 0, 60);
                envelope.decay = e->Float("decay", envelope.decay, 0, 60);
                envelope.sustain = e->Float("sustain", envelope.sustain, 0, 1);
                envelope.release = e->Float("release", envelope.release, 0, 60);
            }
            // These fallbacks belong to the file format and can differ from the C++ defaults:
            // Noise called from code has lowPass 0, while a file without the key gets 0.5.
            const float seconds = doc.Float("seconds", 0.5f, 0.001f, 60);
            const float amplitude = doc.Float("amplitude", 0.5f, 0, 1);
            const float lowPass = doc.Float("lowPass", 0.5f, 0, 0.999f);
            const auto seed = static_cast<uint32_t>(doc.Int("seed", 1, 0, INT32_MAX));
            // Choice gives the position in the list, so the case numbers must follow its order.
            // The waves array depends on its own list in the same way.
            switch (doc["kind"].Choice({"Tone", "Sweep", "Noise", "Bursts", "Silence"})) {
            case 0: {
                const Waveform waves[] = {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw};
                const Waveform wave =
                    doc.Has("wave") ? waves[doc["wave"].Choice({"Sine", "Square", "Triangle", "Saw"})] : Waveform::Sine;
                clip = ClipGenerator::Tone(name, doc["hz"].Float(1, 20000), seconds, wave, amplitude, envelope);
                break;
            }
            case 1:
                clip = ClipGenerator::Sweep(name, doc["hz"].Float(1, 20000), doc["toHz"].Float(1, 20000), seconds,
                                            amplitude, envelope);
                break;
            case 2: clip = ClipGenerator::Noise(name, seconds, amplitude, lowPass, envelope, seed); break;
            // Bursts takes neither seconds nor the envelope; its length follows from count,
            // burstSeconds and interval.
            case 3:
                clip =
                    ClipGenerator::Bursts(name, doc.Int("count", 3, 1, 64), doc.Float("burstSeconds", 0.05f, 0.001f, 5),
                                          doc.Float("interval", 0.3f, 0.001f, 10), amplitude, lowPass, seed);
                break;
            default: clip = ClipGenerator::Silence(name, seconds); break;
            }
        },
        error);
    return clip;
}

std::shared_ptr<AudioClip> LoadClip(std::string_view name, std::string& error) {
    std::string tried;
    // The order is the priority: a .sound.json hides a .wav of the same name.
    for (const char* extension : {".sound.json", ".wav", ".ogg"}) {
        const std::string relative = Str("audio/", name, extension);
        if (!Resources::IsSafeRelativePath(relative)) {
            error = Str("clip name \"", name, "\" leaves the resource folder");
            return nullptr;
        }
        const std::string path = Resources::FindFile(relative);
        // With an error code, exists does not throw on a file system error, and the file counts as
        // absent.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            tried += Str(tried.empty() ? "" : ", ", relative);
            continue;
        }
        // The character after the dot tells the formats apart, so another extension starting with
        // s would go to the generator. A file that exists but fails to load ends the search; later
        // extensions are not tried.
        return extension[1] == 's' ? GenerateFromFile(path, std::string(name), error) : AudioClip::Load(path, error);
    }
    error = Str("no sound file (", tried, ")");
    return nullptr;
}

// The variable exists only so that its initialiser installs the loader before any clip is asked
// for by code running from main.
[[maybe_unused]] const bool clipLoader = [] {
    ResourceCache<AudioClip>::Shared().SetLoader(LoadClip);
    return true;
}();

} // namespace
} // namespace nh
