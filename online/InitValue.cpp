/*
 * Stores 0 as "imclient" and saves it at each call.
 */
#include "online/InitValue.h"

#include "engine/storage/Settings.h"

void InitValue::initVAlue() {
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt("imclient", 0);
    settings.save();
}
