#pragma once
// Buttons of the menus that change scene through the scene loader; each
// operation is bound to a button. All but CallOptions use the loader's
// shared instance (made on first use when the scene holds none). CallOptions
// uses the loader found in the scene when it woke, and logs a warning and
// does nothing when there was none.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "setup/LoadScene.h"

// The loader found in the scene when the button woke.
class SceneLoaderButton : public engine::Component {
public:
    engine::Ref<LoadScene> loader;

protected:
    void awake() override;
};

class CallHome : public engine::CloneableComponent<CallHome, SceneLoaderButton> {
public:
    void callHome();  // "Menu"
};

class CallLauncher : public engine::CloneableComponent<CallLauncher, SceneLoaderButton> {
public:
    void callLauncher();  // "Launcher"
};

class CallOptions : public engine::CloneableComponent<CallOptions, SceneLoaderButton> {
public:
    void callOptions();  // "Options", through `loader`
};

class CallInfos : public engine::CloneableComponent<CallInfos> {
public:
    void callInfos();  // "Infos"
};

class CallLobby : public engine::CloneableComponent<CallLobby> {
public:
    void callLobby();  // "OnlineLobby"
};

class CallRules : public engine::CloneableComponent<CallRules> {
public:
    void callRules();  // "Rules"
};
