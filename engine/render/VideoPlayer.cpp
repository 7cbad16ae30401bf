/*
 * Turns a playback time in seconds into one of a list of textures and puts it on the target
 * material. The frames come from Prepare, which reads the clip's folder, or from SetFrames; Play
 * calls Prepare only if neither has run yet. Advance moves the time while playing, and ShowFrame
 * derives the frame from that time, so no separate frame counter has to be kept in step.
 */
#include "engine/render/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/data/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace nh {

NH_REGISTER(VideoPlayer, "VideoPlayer")
    .Field("clip", &VideoPlayer::clip)
    .Field("frameRate", &VideoPlayer::frameRate)
    .Field("isLooping", &VideoPlayer::isLooping)
    .Field("playOnAwake", &VideoPlayer::playOnAwake)
    .Op("Play", &VideoPlayer::Play)
    .Op("Pause", &VideoPlayer::Pause)
    .Op("Stop", &VideoPlayer::Stop);

void VideoPlayer::Awake() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnEnable() {
    // A component can be enabled many times; the flag keeps it to one registration.
    if (!registered_) {
        registered_ = true;
        RenderSystem::Of(World::Current()).RegisterVideo(*this);
    }
}

bool VideoPlayer::Prepare(std::string* error) {
    // Set even if loading then fails, so Play does not read the folder again on every call.
    // Calling Prepare directly does try again.
    prepared_ = true;
    // Without a clip, only frames given through SetFrames can make this succeed.
    if (clip.empty()) return !frames_.empty();
    std::string message;
    const std::filesystem::path folder = std::filesystem::path(Resources::Root()) / "video" / clip;
    std::vector<std::filesystem::path> files;
    std::error_code code;
    if (!Resources::IsSafeRelativePath(clip)) {
        message = "Video clip name '" + clip + "' is not a plain relative name";
    } else if (!std::filesystem::is_directory(folder, code)) {
        message = "Video clip folder '" + folder.string() + "' doesn't exist";
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(folder, code))
            if (entry.path().extension() == ".png") files.push_back(entry.path());
        // A directory is listed in no particular order. Paths sort as text, so "10.png" comes
        // before "2.png": frame numbers need leading zeros.
        std::sort(files.begin(), files.end());
        if (files.empty()) message = "Video clip folder '" + folder.string() + "' has no PNG frames";
    }
    std::vector<std::shared_ptr<Texture2D>> loaded;
    for (const auto& file : files) {
        auto texture = Texture2D::LoadPng(file.string(), message);
        if (!texture) break;
        loaded.push_back(std::move(texture));
    }
    // All or nothing: one frame that does not load leaves the frames held before untouched.
    if (loaded.size() != files.size() || files.empty()) {
        if (error)
            *error = message;
        else
            Log::Error(message);
        return false;
    }
    frames_ = std::move(loaded);
    return true;
}

void VideoPlayer::SetFrames(std::vector<std::shared_ptr<Texture2D>> frames) {
    frames_ = std::move(frames);
    prepared_ = true;
    ShowFrame();
}

void VideoPlayer::Play() {
    if (!prepared_) Prepare();
    playing_ = !frames_.empty();
    ShowFrame();
}

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0;
    ShowFrame();
}

double VideoPlayer::length() const { return frameRate > 0 ? static_cast<double>(frames_.size()) / frameRate : 0.0; }

void VideoPlayer::SetTime(double seconds) {
    time_ = std::clamp(seconds, 0.0, std::max(0.0, length()));
    ShowFrame();
}

int VideoPlayer::frame() const {
    if (frames_.empty() || frameRate <= 0) return 0;
    // At the very end the product is one past the last frame: 60 frames at 30 a second give 60 at
    // 2 seconds, held to 59.
    return std::min(static_cast<int>(std::floor(time_ * frameRate)), static_cast<int>(frames_.size()) - 1);
}

std::shared_ptr<Texture2D> VideoPlayer::texture() const {
    return frames_.empty() ? nullptr : frames_[static_cast<size_t>(frame())];
}

void VideoPlayer::Advance(float dt) {
    if (!playing_ || frames_.empty() || frameRate <= 0) return;
    time_ += std::max(0.0f, dt);
    const double len = length();
    if (time_ >= len) {
        if (isLooping) {
            // Keeps the overshoot so the loop does not drift: with a length of 2, a time of 2.25
            // becomes 0.25.
            time_ = std::fmod(time_, len);
        } else {
            time_ = len;
            playing_ = false;
        }
        // Called once the time and playing state are settled, so a handler may seek or stop and
        // ShowFrame below shows the result. A step that spans several loops still calls it once.
        if (loopPointReached) loopPointReached(*this);
    }
    ShowFrame();
}

void VideoPlayer::ShowFrame() {
    if (targetMaterial) targetMaterial->SetMainTexture(texture());
}

} // namespace nh
