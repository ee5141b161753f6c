#pragma once
// The rating prompt: counts the launches in the stored "launch_count" and,
// from the sixth launch on, shows CallDialog when the component wakes, until
// one of its buttons is pressed. Later puts the prompt off for fifteen
// launches; Rate opens the rating page and puts it off for a billion.
//
// url is the scene's; a stored RATING_URL_KEY replaces it when the component
// wakes. Each change of the count is saved at once: the count is the prompt's
// only state, and a run that saves nothing else would otherwise never count.
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class CallToActionManager : public engine::CloneableComponent<CallToActionManager> {
public:
    static constexpr const char* LAUNCH_COUNT_KEY = "launch_count";
    static constexpr const char* RATING_URL_KEY = "ratingURL";
    static constexpr std::int32_t SHOW_FROM = 5;  // stored count at which the prompt shows
    static constexpr std::int32_t LATER_COUNT = -10;
    static constexpr std::int32_t RATED_COUNT = -1000000000;

    std::int32_t count = 0;                      // the launch count read at wake-up, plus one
    std::string url;                             // the rating page
    engine::Ref<engine::GameObject> CallDialog;  // the prompt, with its Rate and Later buttons

    // Later.
    void postpone();
    // Rate.
    void rate();

protected:
    void awake() override;

private:
    void hideDialog();
    void storeCount(std::int32_t value);
};
