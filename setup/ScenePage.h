#pragma once
// What the scene loader needs of a menu page: a way to show it. The menu
// pages themselves (UIScreen and its manager) live in a higher layer, so a
// page takes this as a second base:
//
//   class UIScreen : public engine::CloneableComponent<UIScreen>, public ScenePage {
//   public:
//       void EnableMe() override;  // asks the page's manager to show it
//   };
//
// and the scene sets LoadScene's page fields to the UIScreen component. The
// loader reaches the page through the component (so a freed page reads as
// unset) and shows it through this base.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ScenePage {
public:
    virtual ~ScenePage() = default;
    virtual void EnableMe() = 0;
};

// Shows `page` when it is set. A component that is not a ScenePage is logged
// as an error (naming `field`) and left alone.
void showScenePage(const engine::Ref<engine::Component>& page, const char* field);
