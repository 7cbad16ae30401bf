#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"

namespace nh {

class Material;
class Texture2D;

// Plays an image sequence: the PNG files of assets/video/<clip>/ in name order, or frames given in
// code. The current frame is shown as "_MainTex" of the target material (or read with texture()).
class VideoPlayer : public Component {
public:
    std::string clip;
    float frameRate = 30.0f;
    bool isLooping = false;
    bool playOnAwake = true;
    std::shared_ptr<Material> targetMaterial;
    std::function<void(VideoPlayer&)> loopPointReached;

    void Play();
    void Pause() { playing_ = false; }
    void Stop(); // back to the start
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    void SetTime(double seconds);
    double length() const;
    int frame() const;
    int frameCount() const { return static_cast<int>(frames_.size()); }
    std::shared_ptr<Texture2D> texture() const;

    void SetFrames(std::vector<std::shared_ptr<Texture2D>> frames);
    // Reads the clip's folder now; false with an error naming the folder.
    bool Prepare(std::string* error = nullptr);
    // One step on scaled time by hand (the renderer calls this each frame).
    void Advance(float deltaSeconds);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void ShowFrame();
    std::vector<std::shared_ptr<Texture2D>> frames_;
    double time_ = 0;
    bool playing_ = false;
    bool prepared_ = false;
    bool registered_ = false;
};

} // namespace nh
