#pragma once

#include "engine/object/Component.h"

// Store and console services the shared scenes carry. This build has none of them: each keeps its
// name and public face so scenes and calls stay valid, and does nothing.

class SteamManager : public nh::Component {
public:
    static bool Initialized() { return false; }
};

class SonySetup : public nh::Component {
protected:
    void Awake() override;
};

class GamePadPS5 : public nh::Component {
public:
    static bool IsConnected() { return false; }
};

class PS5Manager : public nh::Component {};
class GamecoreManager : public nh::Component {};
class UDSManager : public nh::Component {};

class XboxStartUpDelay : public nh::Component {
public:
    void Activate() {}
    void Deactivate() {}
};

class DisableDebugger : public nh::Component {
protected:
    void OnDisable() override;
};
