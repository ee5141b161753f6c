#include "online/QuitOnline.h"

#include "online/SmartFoxManager.h"

void QuitOnline::onEnable() {
    SmartFoxManager::getInstance().quitOnline();
}
